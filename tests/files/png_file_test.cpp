// Snapshots as PNG files: the pixels read back are the pixels written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/files/png_file.h"
#include "machine/display.h"
#include "support/png_reading.h"
#include "support/scratch_folder.h"

namespace glimtok::files {
namespace {

namespace fs = std::filesystem;

machine::Picture test_card(int width, int height) {
  machine::Picture picture{width, height, std::vector<std::uint32_t>(width * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.rgb[y * width + x] = machine::kTextPalette[(x / 7 + y / 5) % 16];
    }
  }
  return picture;
}

// Each test writes into a folder of its own: ctest runs them side by side.
class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(scratch.path()); }

  testing::ScratchFolder scratch{"png_file"};
};

TEST_F(PngFileTest, PicturesOfBothModesReadBackPixelForPixel) {
  for (auto [width, height] : {std::pair{320, 200}, std::pair{640, 200}}) {
    const fs::path path = scratch.path() / ("test card " + std::to_string(width) + "x" +
                                            std::to_string(height) + ".png");
    const machine::Picture picture = test_card(width, height);
    std::string error;
    ASSERT_TRUE(write_png(path, picture, &error)) << error;
    const std::optional<machine::Picture> back = glimtok::testing::ReadPng(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, width);
    EXPECT_EQ(back->height, height);
    EXPECT_EQ(back->rgb, picture.rgb);
  }
}

TEST_F(PngFileTest, PicturesOfManyColoursReadBackToo) {
  const fs::path path = scratch.path() / "many colours.png";
  machine::Picture picture{64, 64, {}};
  for (std::uint32_t i = 0; i < 64 * 64; ++i) picture.rgb.push_back((i * 0x010307) & 0xFFFFFF);
  ASSERT_TRUE(write_png(path, picture));
  const std::optional<machine::Picture> back = glimtok::testing::ReadPng(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->rgb, picture.rgb);
}

TEST_F(PngFileTest, AFailedWriteIsReportedWithItsPath) {
  const fs::path path = scratch.path() / "no such folder" / "x.png";
  std::string error;
  EXPECT_FALSE(write_png(path, test_card(4, 4), &error));
  EXPECT_NE(error.find("no such folder"), std::string::npos);
}

TEST_F(PngFileTest, AFileThatIsNoPngIsNotRead) {
  EXPECT_FALSE(glimtok::testing::ReadPng("/dev/null").has_value());
  EXPECT_FALSE(glimtok::testing::ReadPng(scratch.path() / "no such file.png").has_value());
}

}  // namespace
}  // namespace glimtok::files
