/*
 * Hands both changes to POSIX, whose setenv itself checks for an existing value.
 */
#include "host/sdl/environment.h"

#include <cstdlib>

namespace glimtok::sdl {

void set_variable(const char* name, const char* value, bool replace) {
  ::setenv(name, value, replace ? 1 : 0);
}

void unset_variable(const char* name) {
  ::unsetenv(name);
}

}  // namespace glimtok::sdl
