#pragma once
// SDL's audio drivers to try, in order: a file per system.

#include <string>
#include <vector>

namespace glimtok::sdl {

// Each a name for SDL_AudioInit; "" is SDL's own choice. None: no audio at all.
std::vector<std::string> driver_candidates();

}  // namespace glimtok::sdl
