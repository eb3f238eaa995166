#pragma once
// The program started through its own entry on a bench host, as far as its
// title menu: there, with its fonts and drivers registered, graphics open and
// its console and graphics bound, a benchmark calls its procedures one at a
// time. The program ends when the benchmark returns.

#include <functional>

#include "bench_host.h"
#include "graphics/drawn_words.h"
#include "machine/machine.h"

namespace glimtok::bench {

class ProgramSession {
 public:
  machine::Machine& machine() { return host_.machine; }
  // What the screen says, kept as the program draws; a bench puts it back with the screen.
  graphics::DrawnWords& words() { return words_; }
  // The key that the program's next key reads get.
  void type(char character);

 private:
  friend void AtTheTitle(const std::function<void(ProgramSession&)>& body);
  ProgramSession() = default;

  BenchHost host_;
  graphics::DrawnWords words_{host_.machine.video};
};

// Runs the program and, at its first key read, `body`.
void AtTheTitle(const std::function<void(ProgramSession&)>& body);

}  // namespace glimtok::bench
