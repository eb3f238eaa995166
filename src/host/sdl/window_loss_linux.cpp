#include "host/sdl/window_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace glimtok::sdl {
namespace {

// Xlib's handler is a plain function, so what it needs is kept here.
std::atomic<::Window> watched_window{0};
std::atomic<bool> destroyed{false};
std::atomic<XErrorHandler> earlier_handler{nullptr};

int on_x_error(Display* display, XErrorEvent* error) {
  const ::Window watched = watched_window.load();
  if (watched != 0 && error->resourceid == watched) {
    destroyed = true;
    return 0;
  }
  if (const XErrorHandler earlier = earlier_handler.load()) return earlier(display, error);
  return 0;
}

// Every X event comes as an SDL event only so that its DestroyNotify can be
// seen here, as SDL queues it; the rest are dropped before they are queued.
// Queued, each would end a wait and have SDL send its window a wake-up, whose
// own X event would be one more: a wait woken once (a key's late release)
// would go round a thousand times a second for as long as the display server
// answers before the host has done its round.
int keep_only_the_destruction(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  if (event->syswm.msg == nullptr || event->syswm.msg->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& x_event = event->syswm.msg->msg.x11.event;
  if (x_event.type != DestroyNotify || x_event.xdestroywindow.window != watched_window.load()) {
    return 0;
  }
  destroyed = true;
  // Kept, so that a wait ends for it.
  return 1;
}

}  // namespace

void watch_for_window_destruction(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  watched_window = info.info.x11.window;
  earlier_handler = XSetErrorHandler(&on_x_error);
  // SDL drops whatever is queued when a filter is set.
  SDL_SetEventFilter(&keep_only_the_destruction, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool window_destroyed() {
  return destroyed;
}

}  // namespace glimtok::sdl
