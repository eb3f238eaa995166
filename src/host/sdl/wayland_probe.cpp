/*
 * Asks the Wayland compositor, over a brief connection of its own, whether it offers a seat, the
 * global that stands for input devices. A failed connection or round trip counts as no seat.
 */
#include "host/sdl/wayland_probe.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace glimtok::sdl {
namespace {

void on_global(void* seen, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(seen) = true;
}

// Empty but needed: libwayland aborts on an event whose listener entry is null.
void on_global_removed(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kListener = {&on_global, &on_global_removed};

}  // namespace

bool wayland_compositor_has_seat() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, &seat);
  // One round trip brings every global the compositor has.
  const bool answered = wl_display_roundtrip(display) >= 0;
  // The registry belongs to the connection, so it goes before the disconnect.
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && seat;
}

}  // namespace glimtok::sdl
