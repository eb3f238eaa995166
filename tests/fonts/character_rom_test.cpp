// The 8x8 character set of the text screen and of font 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "machine/character_rom.h"

namespace glimtok::machine {
namespace {

constexpr std::uint8_t kRightColumn = 0x01;

bool is_blank(const CharacterGlyph& glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

TEST(CharacterRom, EveryPrintableCharacterButTheSpaceShowsSomething) {
  EXPECT_TRUE(is_blank(kCharacterRom[' ']));
  for (int c = '!'; c <= '~'; ++c) EXPECT_FALSE(is_blank(kCharacterRom[c])) << char(c);
}

TEST(CharacterRom, NoTwoCharactersLookAlike) {
  std::set<CharacterGlyph> seen;
  for (int c = ' '; c <= '~'; ++c) {
    EXPECT_TRUE(seen.insert(kCharacterRom[c]).second) << char(c) << " repeats a glyph";
  }
}

TEST(CharacterRom, CodesOutsidePrintableAsciiAreBlank) {
  for (int c = 0; c < 256; ++c) {
    if (c >= ' ' && c <= '~') continue;
    EXPECT_TRUE(is_blank(kCharacterRom[c])) << c;
  }
}

// Characters side by side on the text screen never touch.
TEST(CharacterRom, TheRightmostColumnStaysDark) {
  for (int c = ' '; c <= '~'; ++c) {
    for (std::uint8_t row : kCharacterRom[c]) EXPECT_EQ(row & kRightColumn, 0) << char(c);
  }
}

// Row 7 belongs to the descenders: capitals and digits stand on row 6.
TEST(CharacterRom, OnlyDescendersReachTheBottomRow) {
  constexpr std::string_view kStanding = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789abcdefhiklmnorstuvwxz";
  constexpr std::string_view kDescending = "gjpqy";
  for (char c : kStanding) {
    EXPECT_EQ(kCharacterRom[c][7], 0) << c;
    EXPECT_NE(kCharacterRom[c][6], 0) << c;
  }
  for (char c : kDescending) EXPECT_NE(kCharacterRom[c][7], 0) << c;
}

}  // namespace
}  // namespace glimtok::machine
