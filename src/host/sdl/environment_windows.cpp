#include "host/sdl/environment.h"

#include <cstdlib>

namespace glimtok::sdl {

void set_variable(const char* name, const char* value, bool replace) {
  if (!replace && std::getenv(name) != nullptr) return;
  ::_putenv_s(name, value);
}

// An empty value removes the variable on Windows.
void unset_variable(const char* name) {
  ::_putenv_s(name, "");
}

}  // namespace glimtok::sdl
