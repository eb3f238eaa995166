#pragma once
// The text screen as plain text: its characters, and its attributes in hex.

#include <string>

#include "machine/video.h"

namespace glimtok::files {

// 25 lines of 80 characters, each ended by "\n". A code without a glyph in the
// character set (outside 32 to 126) shows blank on the screen and is written as a blank.
std::string text_dump(const machine::VideoMemory& video);

// 25 lines of 80 attributes, each two upper-case hex digits (background digit, then
// foreground digit), separated by single blanks, each line ended by "\n".
std::string attribute_dump(const machine::VideoMemory& video);

}  // namespace glimtok::files
