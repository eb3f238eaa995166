#pragma once
// Reads our own stroke source format (see tools/fonts/small.strokes for its description).

#include <map>
#include <string_view>

#include "fontconv/outline.h"

namespace glimtok::fontconv {

// The glyphs of the source by character, in font units (y upwards from the baseline).
// Throws std::runtime_error naming the line of a malformed entry.
std::map<unsigned char, SourceGlyph> read_stroke_source(std::string_view text);

}  // namespace glimtok::fontconv
