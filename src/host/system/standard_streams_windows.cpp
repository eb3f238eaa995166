#include "host/system/standard_streams.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>

namespace glimtok::host {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const unsigned part = bytes.size() > INT_MAX ? INT_MAX : static_cast<unsigned>(bytes.size());
    const int written = ::_write(fd, bytes.data(), part);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Windows has no SIGPIPE or SIGXFSZ: a closed reader or a full disk fails the write
// as it is. Every stream carries its bytes as written: in the C run time's text mode a
// line end would become two bytes, and a picture piped out would be damaged.
void prepare_standard_streams() {
  for (int fd : {0, 1, 2}) {
    if (::_get_osfhandle(fd) == -1) {
      // Read-only: a write to it fails as a write to the closed one did.
      const int held = ::_open("NUL", _O_RDONLY | _O_BINARY);
      if (held >= 0 && held != fd) {
        ::_dup2(held, fd);
        ::_close(held);
      }
    }
    ::_setmode(fd, _O_BINARY);
  }
}

}  // namespace glimtok::host
