/*
 * Opens files for the caller to close; failure gives null or -1.
 */
#include "host/system/system_files.h"

#include <fcntl.h>

namespace glimtok::host {

std::FILE* open_to_write(const std::filesystem::path& path) {
  return std::fopen(path.c_str(), "wb");
}

int open_to_read(const std::filesystem::path& path) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

int create_new(const std::filesystem::path& path) {
  // O_EXCL fails on an existing name, leaving that file untouched.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

}  // namespace glimtok::host
