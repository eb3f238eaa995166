// speaker.wav as a player reads it: the RIFF header and the samples.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files/wav_file.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::files {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  const std::string bytes = testing::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
}
std::uint16_t u16_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::string tag_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::string(bytes.begin() + at, bytes.begin() + at + 4);
}

// Each test writes into a folder of its own: ctest runs them side by side.
class WavFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(scratch.path()); }

  testing::ScratchFolder scratch{"wav_file"};
  fs::path path = scratch.path() / "recording.wav";
};

TEST_F(WavFileTest, HeaderDescribesMono16BitPcmAt44100) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 6000, -6000};
  WavFile wav;
  ASSERT_TRUE(wav.open(path, 44100));
  wav.append(std::span(samples).first(3));
  wav.append(std::span(samples).subspan(3));
  ASSERT_TRUE(wav.close());

  const std::vector<std::uint8_t> bytes = read_bytes(path);
  ASSERT_EQ(bytes.size(), 44u + 2 * samples.size());
  EXPECT_EQ(tag_at(bytes, 0), "RIFF");
  EXPECT_EQ(u32_at(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(tag_at(bytes, 8), "WAVE");
  EXPECT_EQ(tag_at(bytes, 12), "fmt ");
  EXPECT_EQ(u32_at(bytes, 16), 16u);
  EXPECT_EQ(u16_at(bytes, 20), 1u);  // PCM
  EXPECT_EQ(u16_at(bytes, 22), 1u);  // mono
  EXPECT_EQ(u32_at(bytes, 24), 44100u);
  EXPECT_EQ(u32_at(bytes, 28), 88200u);  // bytes a second
  EXPECT_EQ(u16_at(bytes, 32), 2u);      // bytes a frame
  EXPECT_EQ(u16_at(bytes, 34), 16u);
  EXPECT_EQ(tag_at(bytes, 36), "data");
  EXPECT_EQ(u32_at(bytes, 40), 2 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(static_cast<std::int16_t>(u16_at(bytes, 44 + 2 * i)), samples[i]) << "sample " << i;
  }
}

TEST_F(WavFileTest, AnEmptyRecordingIsAValidFileOfNoSamples) {
  WavFile wav;
  ASSERT_TRUE(wav.open(path, 44100));
  ASSERT_TRUE(wav.close());
  const std::vector<std::uint8_t> bytes = read_bytes(path);
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(u32_at(bytes, 4), 36u);
  EXPECT_EQ(u32_at(bytes, 40), 0u);
}

TEST_F(WavFileTest, AFolderThatIsNotThereIsReported) {
  WavFile wav;
  EXPECT_FALSE(wav.open(scratch.path() / "no such folder" / "x.wav", 44100));
  EXPECT_NE(wav.error().find("no such folder"), std::string::npos);
}

TEST_F(WavFileTest, AFullDeviceIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  WavFile wav;
  ASSERT_TRUE(wav.open("/dev/full", 44100));
  const std::vector<std::int16_t> samples(100000, 1);
  wav.append(samples);
  EXPECT_FALSE(wav.close());
  EXPECT_NE(wav.error().find("/dev/full"), std::string::npos);
}

}  // namespace
}  // namespace glimtok::files
