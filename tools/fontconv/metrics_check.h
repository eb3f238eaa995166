#pragma once
// The vertical metrics that text placement relies on, checked on a converted font.

#include "graphics/font_image.h"

namespace glimtok::fontconv {

// Throws std::runtime_error naming the first glyph that breaks a rule:
//   the capitals A to Z reach exactly the capital height;
//   g, j, p, q and y reach exactly down to the descender depth;
//   no glyph reaches below the descender depth or above the top of the text cell;
//   no glyph reaches left of its origin or right of its advance.
void check_metrics(const graphics::StrokeFontData& font);

}  // namespace glimtok::fontconv
