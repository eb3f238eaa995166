/*
 * Takes the X11 handles from SDL and asks the X server itself for the window's size, giving
 * nothing when either step fails.
 */
#include "host/sdl/drawable_size.h"

#include <SDL_syswm.h>

namespace glimtok::sdl {

std::optional<DrawableSize> size_on_display_server(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads this version first and fails without it.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
    return std::nullopt;
  }
  return DrawableSize{attributes.width, attributes.height};
#else
  (void)window;
  return std::nullopt;
#endif
}

}  // namespace glimtok::sdl
