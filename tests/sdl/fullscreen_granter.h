#pragma once
// The one duty of a window manager that the tests need: granting and ending
// fullscreen when a window asks for it with _NET_WM_STATE, as a desktop's
// window manager does. The test's X server has no window manager of its own.

#include <atomic>
#include <string>
#include <thread>

namespace glimtok::sdl::testing {

class FullscreenGranter {
 public:
  // Watches the display's root window on a thread of its own; throws when it
  // cannot reach the display.
  explicit FullscreenGranter(const std::string& display_name);
  FullscreenGranter(const FullscreenGranter&) = delete;
  FullscreenGranter& operator=(const FullscreenGranter&) = delete;
  ~FullscreenGranter();

 private:
  void run();

  void* display_;  // Xlib's Display, kept out of this header
  int stop_pipe_[2];
  std::thread thread_;
};

}  // namespace glimtok::sdl::testing
