#pragma once
// Another X client may destroy the game's window (XDestroyWindow, as
// `xdotool windowclose` does). The X server then says so with a DestroyNotify,
// and every request that still names the window fails with an X error, whose
// default handler prints Xlib's own lines and exits with status 1. Here the
// errors about that window only mark it destroyed, and the window host ends
// the game as it does for a closed window, with one line of ours.

#include <string_view>

union SDL_Event;
struct SDL_Window;

namespace glimtok::sdl {

inline constexpr std::string_view kWindowDestroyedLine =
    "glimtok: the window was destroyed by another program\n";

// From now on, for this window, when it is on X11; nothing elsewhere. Takes
// over Xlib's error handler, passing on every error about anything else.
void watch_for_window_destruction(SDL_Window* window);
// Marks the window destroyed if `event` (one of every X event, which the watch
// asks SDL for) says so.
void note_window_event(const SDL_Event& event);
// Whether the window has been destroyed: an error or an event has named it.
bool window_destroyed();

}  // namespace glimtok::sdl
