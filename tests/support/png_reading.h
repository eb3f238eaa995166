#pragma once
// PNG files read back, to see what the record, the window's Print Screen or the
// icon tool wrote.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "machine/display.h"

namespace glimtok::testing {

// Any colour type as 0xRRGGBB pixels; nothing when the file cannot be read as a PNG.
std::optional<machine::Picture> ReadPng(const std::filesystem::path& path);

// The picture of which each pixel is a block_width x block_height block of the one
// given; nothing when a block is not of one colour or the size is no multiple.
std::optional<machine::Picture> FromBlocks(const machine::Picture& picture, int block_width,
                                           int block_height);

// The file's tEXt chunks, keyword to text, read from its bytes without libpng.
std::map<std::string, std::string> PngTexts(const std::filesystem::path& path);

}  // namespace glimtok::testing
