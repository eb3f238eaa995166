#include "host/sdl/quiet_standard_error.h"

#include <fcntl.h>
#include <io.h>

namespace glimtok::sdl {

QuietStandardError::QuietStandardError() : saved_(::_dup(2)) {
  if (saved_ < 0) return;
  const int null = ::_open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (null < 0) return;
  ::_dup2(null, 2);
  ::_close(null);
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) return;
  ::_dup2(saved_, 2);
  ::_close(saved_);
}

}  // namespace glimtok::sdl
