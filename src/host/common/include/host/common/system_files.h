#pragma once
// The file calls that differ between the systems, each in a file per system.

#include <cstdio>
#include <filesystem>

namespace glimtok::host {

// The file at `path` opened for writing from its start, its bytes as written (no
// line ends translated); nullptr with errno set when refused.
std::FILE* open_to_write(const std::filesystem::path& path);

}  // namespace glimtok::host
