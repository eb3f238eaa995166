#include "host/sdl/session_bus.h"

namespace glimtok::sdl {

// No session bus on Windows, and so none that a library might launch.
NoBusLaunched::NoBusLaunched(const char* /*address*/, const char* /*runtime_folder*/) {}

NoBusLaunched::~NoBusLaunched() = default;

}  // namespace glimtok::sdl
