#include "host/sdl/window_loss.h"

namespace glimtok::sdl {

// Another program that destroys the window is seen by SDL as the window's close.
void watch_for_window_destruction(SDL_Window* /*window*/) {}

bool window_destroyed() {
  return false;
}

}  // namespace glimtok::sdl
