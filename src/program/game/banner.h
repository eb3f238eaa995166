#pragma once
// The name of a mode above the frame's upper line.

#include <string_view>

namespace glimtok {

// Draws the text in the current style and colour, centred on the screen by its width.
void DrawBanner(std::string_view text);

}  // namespace glimtok
