#include "host/system/system_files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace glimtok::host {

// The wide call: the narrow one reads the name in the old code page.
std::FILE* open_to_write(const std::filesystem::path& path) {
  return ::_wfopen(path.c_str(), L"wb");
}

int open_to_read(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int create_new(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

}  // namespace glimtok::host
