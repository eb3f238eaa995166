#pragma once
// An X server of the test's own: Xvfb on a display number it picks itself.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace glimtok::testing {

class VirtualDisplay {
 public:
  // Starts the server with one screen of the given size; throws when it cannot.
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }
  // The environment of a program that is to use this display and no other.
  Environment environment() const;
  // The first window that `xdotool search CRITERIA...` finds within the time, or
  // nothing: a window appears some time after its program starts.
  std::string find_window(const std::vector<std::string>& criteria,
                          std::chrono::milliseconds within = std::chrono::seconds(10)) const;
  // Sends the server a signal: SIGSTOP freezes it, SIGCONT lets it go on, SIGKILL ends it.
  void signal_server(int signal) const;

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

}  // namespace glimtok::testing
