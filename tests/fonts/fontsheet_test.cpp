// The font sheet tool: one PNG of stacked 320x200 pages, or a usage line.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace glimtok::fonts::testing {
namespace {

namespace fs = std::filesystem;
using glimtok::testing::Finished;

struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Reads four bytes, most significant first, so at may be 20 at most. The bytes 0, 0, 1, 64 give
// 256 + 64 = 320. Each byte is widened before its shift, so a high first byte cannot run into the
// sign bit of an int.
std::uint32_t big_endian(const std::array<unsigned char, 24>& bytes, int at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The size in the PNG's header, or zero when the file does not start like a PNG.
PngSize png_size(const fs::path& path) {
  // Starts as zeros, so a file that cannot be opened leaves bytes that fail the comparison below.
  std::array<unsigned char, 24> head{};
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(head.data()), head.size());
  // The eight signature bytes, then the length 13 and the type of the first chunk. Its data opens
  // with the width at byte 16 and the height at byte 20.
  constexpr std::array<unsigned char, 16> kSignatureAndHeader = {
      0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  if (!std::equal(kSignatureAndHeader.begin(), kSignatureAndHeader.end(), head.begin())) return {};
  return {big_endian(head, 16), big_endian(head, 20)};
}

class FontSheet : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir); }

  Finished sheet(std::vector<std::string> arguments) {
    // The list is taken by value, so putting the program in front leaves the caller's arguments as
    // they were for its failure messages.
    arguments.insert(arguments.begin(), GLIMTOK_FONTSHEET);
    return glimtok::testing::RunCommand({arguments});
  }

  glimtok::testing::ScratchFolder folder{"fontsheet"};
  const fs::path& dir = folder.path();
};

TEST_F(FontSheet, StacksWholePagesOfTheScreensSize) {
  const fs::path out = dir / "sheet.png";
  const Finished run = sheet({out.string()});
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
  const PngSize size = png_size(out);
  EXPECT_EQ(size.width, 320u);
  // A remainder would mean a page cut short, and would also make the page count below round down.
  EXPECT_EQ(size.height % 200, 0u);
  // Two pages of the program's texts, then at least a page for each of 18 fonts and sizes.
  EXPECT_GE(size.height / 200, 20u);

  const fs::path zoomed = dir / "zoomed.png";
  ASSERT_EQ(sheet({"--zoom", "2", zoomed.string()}).exit_code, 0);
  const PngSize zoomed_size = png_size(zoomed);
  EXPECT_EQ(zoomed_size.width, 2 * size.width);
  EXPECT_EQ(zoomed_size.height, 2 * size.height);
}

TEST_F(FontSheet, ExplainsItsUseWhenCalledWrongly) {
  // In order: no output file, a zoom of zero, a zoom without its number, two output files, and an
  // unknown option.
  const std::vector<std::vector<std::string>> wrong_calls = {
      {}, {"--zoom", "0", "x.png"}, {"--zoom"}, {"a.png", "b.png"}, {"--colour", "x.png"}};
  for (const std::vector<std::string>& arguments : wrong_calls) {
    const Finished run = sheet(arguments);
    const std::string call = ::testing::PrintToString(arguments);
    // Exit code 2 marks a wrong call, as opposed to 1 for a sheet that could not be written.
    EXPECT_EQ(run.exit_code, 2) << call;
    EXPECT_EQ(run.standard_output, "") << call;
    EXPECT_EQ(run.standard_error, "usage: glimtok-fontsheet [--zoom N] OUT.png\n") << call;
  }
}

TEST_F(FontSheet, SaysSoWhenItCannotWrite) {
  // The parent folder is never created, so opening the output must fail although the call itself
  // is well formed.
  const Finished run = sheet({(dir / "no-such-folder" / "sheet.png").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.standard_error.find("sheet.png"), std::string::npos) << run.standard_error;
}

}  // namespace
}  // namespace glimtok::fonts::testing
