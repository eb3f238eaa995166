// The text screen as .txt and .attr files beside a text-mode snapshot.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/files/text_dump.h"
#include "support/file_text.h"

namespace glimtok::files {
namespace {

using glimtok::testing::LinesOf;

machine::VideoMemory screen_with_a_line() {
  machine::VideoMemory video;
  const std::string text = "Thanks!";
  for (std::size_t i = 0; i < text.size(); ++i) {
    video.cell(0, static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), 0x0C};
  }
  video.cell(24, 79) = {'z', 0x1F};
  video.cell(3, 2) = {0, 0xA0};    // no glyph: shows blank
  video.cell(3, 3) = {200, 0x07};  // no glyph either
  return video;
}

TEST(TextDumpTest, CharactersAre25LinesOf80) {
  const std::string dump = text_dump(screen_with_a_line());
  EXPECT_TRUE(dump.ends_with('\n'));
  const std::vector<std::string> lines = LinesOf(dump);
  ASSERT_EQ(lines.size(), 25u);
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 80u);
  EXPECT_EQ(lines[0], "Thanks!" + std::string(73, ' '));
  EXPECT_EQ(lines[3], std::string(80, ' '));
  EXPECT_EQ(lines[24], std::string(79, ' ') + "z");
  EXPECT_EQ(dump.size(), 25u * 81u);
}

TEST(TextDumpTest, AttributesAre25LinesOf80HexPairs) {
  const std::string dump = attribute_dump(screen_with_a_line());
  EXPECT_TRUE(dump.ends_with('\n'));
  const std::vector<std::string> lines = LinesOf(dump);
  ASSERT_EQ(lines.size(), 25u);
  for (const std::string& line : lines) {
    std::istringstream cells(line);
    std::vector<std::string> pairs;
    for (std::string pair; cells >> pair;) pairs.push_back(pair);
    ASSERT_EQ(pairs.size(), 80u);
    EXPECT_EQ(line.size(), 80u * 3 - 1);
  }
  EXPECT_EQ(lines[0].substr(0, 24), "0C 0C 0C 0C 0C 0C 0C 07 ");
  EXPECT_EQ(lines[3].substr(6, 6), "A0 07 ");
  EXPECT_TRUE(lines[24].ends_with(" 07 1F"));
}

}  // namespace
}  // namespace glimtok::files
