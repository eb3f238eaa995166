#pragma once
// Turns source glyphs into glyphs of our font format.

#include <map>
#include <vector>

#include "fontconv/outline.h"
#include "graphics/font_image.h"

namespace glimtok::fontconv {

// How a Hershey font is fitted horizontally; the vertical metrics are kept as they are.
struct HersheyShape {
  int condense_num = 1;  // horizontal scale num/den
  int condense_den = 1;
  int left_bearing = 0;   // units before the leftmost point
  int right_bearing = 0;  // units after the rightmost point
  int space_advance = 0;  // glyphs without strokes
};

inline constexpr int kHersheyBaseline = 9;  // Hershey y of the baseline; capitals top at -12

// Hershey y runs downwards from the glyph's centre; ours upwards from the baseline.
// Throws std::runtime_error when a coordinate does not fit a signed byte.
std::vector<graphics::Glyph> fit_hershey(const std::vector<SourceGlyph>& source,
                                         const HersheyShape& shape, std::size_t count);

// Our own glyphs are already in font units; one is needed for every character in range.
std::vector<graphics::Glyph> take_own(const std::map<unsigned char, SourceGlyph>& source,
                                      unsigned char first, std::size_t count);

}  // namespace glimtok::fontconv
