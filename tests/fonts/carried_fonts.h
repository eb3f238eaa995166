/*
 * Lists the carried font images beside the metrics tests hold them to, and measures a glyph by
 * replaying its strokes. A test takes one row, reads its image into a view, and can compare what
 * the measuring function finds in that view with the row's numbers.
 */
#pragma once
// The stroked fonts the program carries, with the metrics each must keep.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

#include "graphics/font_image.h"
#include "graphics/stored_images.h"

namespace glimtok::fonts::testing {

struct CarriedFont {
  std::string_view name;
  // Held by address, so building the table never reads a span that another source file may not
  // have initialised yet.
  const std::span<const std::uint8_t>* image;
  int capital_height;
  int descender_depth;

  // GoogleTest prints parameters through this, so a failing case shows the font's name.
  friend std::ostream& operator<<(std::ostream& out, const CarriedFont& font) {
    return out << font.name;
  }
};

inline const std::array<CarriedFont, 4> kCarriedFonts = {{
    {"Triplex", &graphics::images::kTriplexFont, 21, 7},
    {"Small", &graphics::images::kSmallFont, 6, 2},
    {"SansSerif", &graphics::images::kSansSerifFont, 21, 7},
    {"Gothic", &graphics::images::kGothicFont, 21, 7},
}};

// The box around a glyph's pen positions, in font units.
struct Extent {
  // The bounds start inverted so that the first position sets all four; while ops is 0 they mean
  // nothing.
  int x_min = INT_MAX, x_max = INT_MIN, y_min = INT_MAX, y_max = INT_MIN;
  int ops = 0;
};

inline Extent extent_of(const graphics::StrokeFontView& font, unsigned char character) {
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

}  // namespace glimtok::fonts::testing
