#pragma once
// Pictures as PNG files, written through libpng: indexed colour when the
// picture has at most 256 colours, 8-bit RGB otherwise.

#include <filesystem>
#include <string>

#include "machine/display.h"

namespace glimtok::record {

// Writes the picture; on failure gives false and, when asked, why.
bool write_png(const std::filesystem::path& path, const machine::Picture& picture,
               std::string* error = nullptr);

}  // namespace glimtok::record
