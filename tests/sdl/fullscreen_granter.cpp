/*
 * Plays the window manager's part for fullscreen requests on an X display. The constructor
 * subscribes to the root window's messages and starts a thread, which from then on is the sole
 * user of the connection until it is joined. That thread drains the queued events, grants or ends
 * fullscreen, and then sleeps until the server or the stop pipe wakes it. The destructor writes to
 * the pipe, joins the thread and only then closes what the thread was using.
 */
#include "fullscreen_granter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

namespace glimtok::sdl::testing {
namespace {

// The actions that the first data item of a _NET_WM_STATE message can ask for.
constexpr long kRemove = 0;
constexpr long kAdd = 1;
constexpr long kToggle = 2;

struct Geometry {
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
};

}  // namespace

FullscreenGranter::FullscreenGranter(const std::string& display_name)
    : display_(XOpenDisplay(display_name.c_str())) {
  if (display_ == nullptr) throw std::runtime_error("cannot reach " + display_name);
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  auto* display = static_cast<Display*>(display_);
  // Any client may hear what is sent to the root window with this mask.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // The round trip makes the server take the subscription before the constructor returns, so a
  // request sent right afterwards is not missed.
  XSync(display, False);
  thread_ = std::thread([this] { run(); });
}

FullscreenGranter::~FullscreenGranter() {
  // A pipe of one byte's need cannot be full; the thread wakes either way.
  [[maybe_unused]] const ssize_t woken = ::write(stop_pipe_[1], "x", 1);
  thread_.join();
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
  XCloseDisplay(static_cast<Display*>(display_));
}

void FullscreenGranter::run() {
  auto* display = static_cast<Display*>(display_);
  // False asks the server to create the atom if it is not there yet, so this also works before any
  // client has named it.
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  std::map<Window, Geometry> before;  // the windows in fullscreen, and where they were

  for (;;) {
    // The queue is emptied before the poll: events that Xlib has already read no longer make the
    // socket readable, and the poll would sleep over them.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.message_type != state) continue;
      const long* data = event.xclient.data.l;
      // One message can change two states at once, so fullscreen may stand in either item.
      if (static_cast<Atom>(data[1]) != fullscreen && static_cast<Atom>(data[2]) != fullscreen) {
        continue;
      }
      const Window window = event.xclient.window;
      const bool is_fullscreen = before.contains(window);
      // A toggle asks for the opposite of the present state: for a window in the map it means
      // leaving, for another it means entering.
      const bool wanted = data[0] == kAdd || (data[0] == kToggle && !is_fullscreen);
      if (data[0] != kRemove && data[0] != kAdd && data[0] != kToggle) continue;
      if (wanted && !is_fullscreen) {
        Window root = 0;
        Geometry geometry;
        unsigned border = 0;
        unsigned depth = 0;
        // The place and size are taken before the window is resized; afterwards they would be the
        // screen's, and nothing would be left to restore.
        XGetGeometry(display, window, &root, &geometry.x, &geometry.y, &geometry.width,
                     &geometry.height, &border, &depth);
        before[window] = geometry;
        XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&fullscreen), 1);
        XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(screen_width),
                          static_cast<unsigned>(screen_height));
      } else if (!wanted && is_fullscreen) {
        const Geometry geometry = before[window];
        before.erase(window);
        XDeleteProperty(display, window, state);
        XMoveResizeWindow(display, window, geometry.x, geometry.y, geometry.width, geometry.height);
      }
      XFlush(display);
    }
    pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    // A poll interrupted by a signal leaves nothing to examine, so the loop starts again.
    if (::poll(ready, 2, -1) < 0) continue;
    if (ready[1].revents != 0) return;
  }
}

}  // namespace glimtok::sdl::testing
