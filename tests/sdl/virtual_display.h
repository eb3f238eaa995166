#pragma once
// An X server of the test's own (Xvfb on a free display number) and the
// requests a test makes of it that the X tools do not offer.

#include <memory>
#include <string>

#include "child_process.h"

namespace glimtok::sdl::testing {

class VirtualDisplay {
 public:
  // Starts the server with one screen of the given size; throws when it cannot.
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();

  const std::string& name() const { return name_; }
  // The environment of a program that is to use this display and no other.
  Environment environment() const;

  // Asks a window to close, as a window manager's close button does.
  void request_close(unsigned long window) const;

 private:
  std::string name_;
  std::unique_ptr<ChildProcess> server_;
};

}  // namespace glimtok::sdl::testing
