#pragma once
// Files that a tool or the record wrote, read back as a person would look at them.

#include <filesystem>
#include <string>
#include <vector>

namespace glimtok::testing {

// The whole file, byte for byte; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The lines of a text, without their line ends.
std::vector<std::string> LinesOf(const std::string& text);

}  // namespace glimtok::testing
