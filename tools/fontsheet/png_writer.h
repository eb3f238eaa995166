#pragma once
// Writes a picture as an 8-bit RGB PNG file.

#include <string>

#include "machine/display.h"

namespace glimtok::fontsheet {

// False when the file cannot be written; the reason is on standard error.
bool write_png(const std::string& path, const machine::Picture& picture);

}  // namespace glimtok::fontsheet
