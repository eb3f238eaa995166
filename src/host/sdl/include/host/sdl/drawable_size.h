#pragma once
// The size of what a window actually shows, which SDL does not always know:
// asked for fullscreen with no window manager to grant it, SDL takes the
// screen's size for the window's while the window keeps its own.

#include <optional>

struct SDL_Window;

namespace glimtok::sdl {

struct DrawableSize {
  int width;
  int height;
};

// The window's size on its display server, in pixels, where SDL can tell
// which window that is (X11); nothing elsewhere.
std::optional<DrawableSize> size_on_display_server(SDL_Window* window);

}  // namespace glimtok::sdl
