#pragma once
// Reads a Hershey font in James Hurt's text format (.jhf).

#include <string_view>
#include <vector>

#include "fontconv/outline.h"

namespace glimtok::fontconv {

// Every glyph of the file in order, with Hershey coordinates (y downwards).
// Throws std::runtime_error naming the line of a malformed glyph.
std::vector<SourceGlyph> read_jhf(std::string_view text);

}  // namespace glimtok::fontconv
