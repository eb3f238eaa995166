#pragma once
// The process's own standard output and error, written with no buffering of
// ours, so that a failure shows at the write that met it.

#include <string_view>

namespace glimtok::replay {

// Writes all the bytes to the file descriptor; false when the system refused them.
bool write_all(int fd, std::string_view bytes);

// Fills a closed standard input, output or error with a descriptor that
// refuses writes, so that no file opened later takes its number.
void hold_closed_standard_streams();

}  // namespace glimtok::replay
