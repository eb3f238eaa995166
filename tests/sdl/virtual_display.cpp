/*
 * Runs an Xvfb server for as long as the object lives and speaks to it as an X client. The
 * constructor blocks until the server has reported its display number through a pipe, so name_ is
 * usable once construction succeeds. environment() and request_close() both build on that name,
 * and the destructor ends the server.
 */
#include "virtual_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

namespace glimtok::sdl::testing {

VirtualDisplay::VirtualDisplay(int width, int height) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // Xvfb picks a free display number and writes it to descriptor 3 once it accepts clients.
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                               std::to_string(width) + "x" + std::to_string(height) + "x24",
                               "-nolisten", "tcp"},
      Environment{}, "/dev/null", "/dev/null", pipe_fds[1]);
  ::close(pipe_fds[1]);
  // Our write end is closed by now, so a server that dies early gives end of file instead of a
  // full wait. The number may come in pieces; the newline marks it whole, and "99\n" becomes
  // ":99". The ten seconds apply to each poll.
  std::string number;
  pollfd ready{pipe_fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && ::poll(&ready, 1, 10000) == 1) {
    char buffer[16];
    const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  if (number.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number.substr(0, number.find('\n'));
}

VirtualDisplay::~VirtualDisplay() {
  server_->send(SIGTERM);
  server_->wait(std::chrono::milliseconds(3000));
}

// The entries without a value keep an inherited Wayland display or driver choice from drawing the
// program away from this server.
Environment VirtualDisplay::environment() const {
  return {{"DISPLAY", name_}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
}

void VirtualDisplay::request_close(unsigned long window) const {
  Display* display = XOpenDisplay(name_.c_str());
  if (display == nullptr) throw std::runtime_error("cannot reach " + name_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

}  // namespace glimtok::sdl::testing
