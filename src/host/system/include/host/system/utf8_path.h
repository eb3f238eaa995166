#pragma once
// Paths are UTF-8 throughout the program, as the command line and the files name
// them; only the file calls see the system's own form (wide characters on Windows).

#include <filesystem>
#include <string>
#include <string_view>

namespace glimtok::host {

std::filesystem::path path_of_utf8(std::string_view text);
std::string utf8_of(const std::filesystem::path& path);

}  // namespace glimtok::host
