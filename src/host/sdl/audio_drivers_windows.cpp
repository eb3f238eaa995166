#include "audio_drivers.h"

namespace glimtok::sdl {

// Windows' drivers print nothing when they find no device: SDL's own order holds.
std::vector<std::string> driver_candidates() {
  return {""};
}

}  // namespace glimtok::sdl
