#pragma once
// The process's own standard output and error, written with no buffering of
// ours, so that a failure shows at the write that met it.

#include <string_view>

namespace glimtok::host {

// Writes all the bytes to the file descriptor; false when the system refused them.
bool write_all(int fd, std::string_view bytes);

// Readies the process's standard streams for the program, before anything
// opens a file: a closed standard descriptor is held by one that refuses
// writes, so that no file or socket opened later (a record file, the
// display's connection) takes its number and receives the program's lines;
// and SIGPIPE and SIGXFSZ are ignored, so that a closed reader or the file
// size limit fails the write instead of ending the process unseen.
void prepare_standard_streams();

}  // namespace glimtok::host
