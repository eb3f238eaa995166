#pragma once
// The file calls that differ between the systems, each in a file per system.

#include <cstdio>
#include <filesystem>

namespace glimtok::host {

// The file at `path` opened for writing from its start, its bytes as written (no
// line ends translated); nullptr with errno set when refused.
std::FILE* open_to_write(const std::filesystem::path& path);

// A descriptor for reading the file, not inherited by other programs, and not
// waiting for a named pipe's writer where the system has them; -1 with errno set.
int open_to_read(const std::filesystem::path& path);

// A descriptor for writing a file created by this call, never an existing one (nor a
// link's target); -1 with errno set (EEXIST when the name is taken).
int create_new(const std::filesystem::path& path);

}  // namespace glimtok::host
