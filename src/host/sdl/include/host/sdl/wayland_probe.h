#pragma once
// Whether the Wayland compositor that WAYLAND_DISPLAY names can take the
// window. SDL 2.26 crashes while starting its Wayland driver on a compositor
// without a seat (no keyboard or pointer at all, as a headless one), so it is
// asked only where one answers with a seat.

namespace glimtok::sdl {

bool wayland_compositor_has_seat();

}  // namespace glimtok::sdl
