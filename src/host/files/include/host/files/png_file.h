#pragma once
// Pictures as PNG files, written through libpng: indexed colour when the
// picture has at most 256 colours, 8-bit RGB otherwise.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "machine/display.h"

namespace glimtok::files {

// A tEXt chunk's keyword and text (Latin-1, as the format has them).
using PngText = std::pair<std::string, std::string>;

// Writes the picture, with the text chunks given; on failure gives false and, when
// asked, why.
bool write_png(const std::filesystem::path& path, const machine::Picture& picture,
               std::string* error = nullptr, const std::vector<PngText>& texts = {});

}  // namespace glimtok::files
