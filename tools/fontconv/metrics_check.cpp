/*
 * Compares the bounding box of a glyph's stroke operations with the font's declared capital height
 * and descender depth. The glyph's character follows from its index, so the glyphs must lie in
 * character order without gaps. The first broken rule throws, which ends the check.
 */
#include "fontconv/metrics_check.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace glimtok::fontconv {
namespace {

constexpr std::string_view kDescenderLetters = "gjpqy";

struct Extent {
  int x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

// Needs at least one operation, since the box starts from the first one; check_metrics deals with
// empty glyphs before it calls this.
Extent extent_of(const graphics::Glyph& glyph) {
  Extent e{glyph.ops.front().x, glyph.ops.front().x, glyph.ops.front().y, glyph.ops.front().y};
  for (const graphics::StrokeOp& op : glyph.ops) {
    e.x_min = std::min<int>(e.x_min, op.x);
    e.x_max = std::max<int>(e.x_max, op.x);
    e.y_min = std::min<int>(e.y_min, op.y);
    e.y_max = std::max<int>(e.y_max, op.y);
  }
  return e;
}

[[noreturn]] void fail(const graphics::StrokeFontData& font, char character,
                       const std::string& what) {
  throw std::runtime_error(font.name + " '" + std::string(1, character) + "': " + what);
}

}  // namespace

void check_metrics(const graphics::StrokeFontData& font) {
  const int capital = font.capital_height;
  const int descender = font.descender_depth;
  for (std::size_t index = 0; index < font.glyphs.size(); ++index) {
    const graphics::Glyph& glyph = font.glyphs[index];
    const char character = static_cast<char>(font.first_character + index);
    // This applies to the space too, which may lack strokes but must still move the pen on.
    if (glyph.advance <= 0) fail(font, character, "no advance");
    if (glyph.ops.empty()) {
      if (character != ' ') fail(font, character, "no strokes");
      continue;
    }
    const Extent e = extent_of(glyph);
    if (e.y_min < -descender) fail(font, character, "reaches below the descender depth");
    // The cell's top lies one descender depth above the capitals: 21 + 7 = 28, or 6 + 2 = 8 for
    // the small font.
    if (e.y_max > capital + descender) fail(font, character, "reaches above the text cell");
    if (e.x_min < 0 || e.x_max > glyph.advance) fail(font, character, "leaves its advance");
    if (character >= 'A' && character <= 'Z' && e.y_max != capital) {
      fail(font, character,
           "capital reaches " + std::to_string(e.y_max) + ", not " + std::to_string(capital));
    }
    // Equality is required here, where other glyphs merely have to stay above the limit: with a
    // depth of 7, a 'g' ending at -6 fails.
    if (kDescenderLetters.find(character) != std::string_view::npos && e.y_min != -descender) {
      fail(font, character,
           "descender reaches " + std::to_string(e.y_min) + ", not " + std::to_string(-descender));
    }
  }
}

}  // namespace glimtok::fontconv
