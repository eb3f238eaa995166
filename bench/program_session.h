#pragma once
// The program's console and graphics bound on a bench host and started as
// the program starts (fonts and drivers registered, graphics open, fill style
// set), so that its procedures can be called one at a time.

#include "bench_host.h"
#include "console/console.h"
#include "graphics/graph.h"

namespace glimtok::bench {

class ProgramSession {
 public:
  ProgramSession();
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;
  ~ProgramSession();

  machine::Machine& machine() { return host_.machine; }
  // The key that the program's next key reads get.
  void type(char character);

 private:
  BenchHost host_;
  console::Console console_{host_.machine};
  graphics::Graph graph_{host_.machine, console_};
};

}  // namespace glimtok::bench
