#pragma once
// PNG files read back, to see what the record, the window's Print Screen or the
// icon tool wrote.

#include <filesystem>
#include <optional>

#include "machine/display.h"

namespace glimtok::testing {

// Any colour type as 0xRRGGBB pixels; nothing when the file cannot be read as a PNG.
std::optional<machine::Picture> ReadPng(const std::filesystem::path& path);

}  // namespace glimtok::testing
