/*
 * Swaps descriptor 2 for NUL and back through the C runtime's descriptors.
 */
#include <fcntl.h>
#include <io.h>

#include "quiet_standard_error_system.h"

namespace glimtok::sdl {

int point_standard_error_at_null() {
  const int saved = ::_dup(2);
  if (saved < 0) return -1;
  const int null = ::_open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  // Without NUL, descriptor 2 stays as it was.
  if (null >= 0) {
    ::_dup2(null, 2);
    ::_close(null);
  }
  return saved;
}

void give_standard_error_back(int saved) {
  ::_dup2(saved, 2);
  ::_close(saved);
}

}  // namespace glimtok::sdl
