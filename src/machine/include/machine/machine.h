#pragma once
// The PC underneath the program, as plain data, with the host that drives it.

#include <atomic>

#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/speaker.h"
#include "machine/video.h"

namespace glimtok::machine {

struct Machine {
  explicit Machine(Host& h) : host(h) {}

  Host& host;
  KeyBuffer keyboard;
  VideoMemory video;
  Speaker speaker;
  // Set by Ctrl+Break, also from a signal handler; taken by the console.
  std::atomic<bool> ctrl_break{false};
  // Set with it when the terminal has shown "^C" for the break already (its
  // echo of Ctrl+C), so that only the line end is left to write.
  std::atomic<bool> ctrl_break_echoed{false};
};

}  // namespace glimtok::machine
