// The stroked fonts as carried: their glyphs and the vertical metrics that text placement needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "graphics/font_image.h"
#include "support/carried_fonts.h"

namespace glimtok::fonts::testing {
namespace {

using glimtok::testing::CarriedFont;
using glimtok::testing::kCarriedFonts;

// The box around a glyph's pen positions, in font units.
struct Extent {
  // Each minimum starts at the largest int and each maximum at the smallest, so any first position
  // replaces all four.
  int x_min = INT_MAX, x_max = INT_MIN, y_min = INT_MAX, y_max = INT_MIN;
  int ops = 0;
};

// Replays the character's pen operations and widens the box at each one, whatever its kind. A
// character without operations comes back with ops at 0 and the bounds still inverted, so callers
// must check ops or avoid such characters.
Extent extent_of(const graphics::StrokeFontView& font, unsigned char character) {
  Extent e;
  font.for_each_op(character, [&](graphics::PenOp, int x, int y) {
    e.x_min = std::min(e.x_min, x);
    e.x_max = std::max(e.x_max, x);
    e.y_min = std::min(e.y_min, y);
    e.y_max = std::max(e.y_max, y);
    ++e.ops;
  });
  return e;
}

// These letters must touch the descender depth exactly; other glyphs are only kept from going
// below it.
constexpr std::string_view kDescenderLetters = "gjpqy";

class CarriedStrokedFont : public ::testing::TestWithParam<CarriedFont> {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use font
  // without checking it again.
  void SetUp() override {
    auto view = graphics::read_font_image(*GetParam().image);
    ASSERT_TRUE(view.has_value()) << "the carried image is refused";
    font = *view;
  }
  graphics::StrokeFontView font;
};

TEST_P(CarriedStrokedFont, HoldsEveryPrintableCharacterAndNothingElse) {
  EXPECT_EQ(font.name(), GetParam().name);
  EXPECT_EQ(font.capital_height(), GetParam().capital_height);
  EXPECT_EQ(font.descender_depth(), GetParam().descender_depth);
  // Codes 31 and 127 are the neighbours of the printable range, which runs from 32 to 126.
  EXPECT_FALSE(font.has_glyph(31));
  EXPECT_FALSE(font.has_glyph(127));
  for (unsigned char c = ' '; c <= '~'; ++c) {
    ASSERT_TRUE(font.has_glyph(c)) << c;
    EXPECT_GT(font.advance(c), 0) << c;
    // Works in both directions: the space must have no strokes, and every other character must
    // have some.
    EXPECT_EQ(extent_of(font, c).ops > 0, c != ' ') << c;
  }
}

TEST_P(CarriedStrokedFont, CapitalsReachExactlyTheCapitalHeight) {
  for (unsigned char c = 'A'; c <= 'Z'; ++c) {
    EXPECT_EQ(extent_of(font, c).y_max, GetParam().capital_height) << c;
  }
}

TEST_P(CarriedStrokedFont, DescendersReachExactlyTheDescenderDepth) {
  for (char c : kDescenderLetters) {
    EXPECT_EQ(extent_of(font, c).y_min, -GetParam().descender_depth) << c;
  }
}

// Above the capitals there is room up to the cell's top, below the baseline only the descender.
TEST_P(CarriedStrokedFont, EveryGlyphStaysInsideTheCellAndItsAdvance) {
  // For Triplex this is 21 + 7 = 28, so its glyphs may span -7 to 28; for Small it is 6 + 2 = 8.
  const int cell_top = GetParam().capital_height + GetParam().descender_depth;
  // Starts after the space, whose inverted bounds would pass all four checks without showing
  // anything.
  for (unsigned char c = '!'; c <= '~'; ++c) {
    const Extent e = extent_of(font, c);
    EXPECT_GE(e.y_min, -GetParam().descender_depth) << c;
    EXPECT_LE(e.y_max, cell_top) << c;
    EXPECT_GE(e.x_min, 0) << c;
    EXPECT_LE(e.x_max, font.advance(c)) << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, CarriedStrokedFont, ::testing::ValuesIn(kCarriedFonts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glimtok::fonts::testing
