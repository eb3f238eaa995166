/*
 * Redirects descriptor 2 to /dev/null and later restores it from a duplicate held meanwhile.
 */
#include <fcntl.h>
#include <unistd.h>

#include "quiet_standard_error_system.h"

namespace glimtok::sdl {

int point_standard_error_at_null() {
  // At least 3, so the copy never lands on a closed standard descriptor.
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0) return -1;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
  return saved;
}

void give_standard_error_back(int saved) {
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
}

}  // namespace glimtok::sdl
