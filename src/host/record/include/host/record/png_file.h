#pragma once
// Pictures as PNG files, written and read through libpng: indexed colour when
// the picture has at most 256 colours, 8-bit RGB otherwise.

#include <filesystem>
#include <optional>
#include <string>

#include "machine/display.h"

namespace glimtok::record {

// Writes the picture; on failure gives false and, when asked, why.
bool write_png(const std::filesystem::path& path, const machine::Picture& picture,
               std::string* error = nullptr);

// Reads a PNG of any colour type back as 0xRRGGBB pixels; nothing when it cannot.
std::optional<machine::Picture> read_png(const std::filesystem::path& path);

}  // namespace glimtok::record
