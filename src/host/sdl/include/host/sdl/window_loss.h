#pragma once
// Another X client may destroy the game's window (XDestroyWindow, as
// `xdotool windowclose` does). The X server then says so with a DestroyNotify,
// and every request that still names the window fails with an X error, whose
// default handler prints Xlib's own lines and exits with status 1. Here the
// errors about that window only mark it destroyed, and the window host ends
// the game as it does for a closed window, with one line of ours.

#include <string_view>

struct SDL_Window;

namespace glimtok::sdl {

inline constexpr std::string_view kWindowDestroyedLine =
    "glimtok: the window was destroyed by another program\n";

// From now on, for this window, when it is on X11; nothing elsewhere. Takes
// over Xlib's error handler, passing on every error about anything else, and
// SDL's event filter, keeping of the X events only the window's DestroyNotify.
// Whatever SDL has queued is dropped, so this comes before any event that counts.
void watch_for_window_destruction(SDL_Window* window);
// Whether the window has been destroyed: an error or an event has named it.
bool window_destroyed();

}  // namespace glimtok::sdl
