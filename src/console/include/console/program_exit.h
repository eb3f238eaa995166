#pragma once
// Ending the program: thrown by halt and caught by the host's main, so that
// the stack unwinds and the host can silence the speaker and close the window.

namespace glimtok::console {

struct ProgramExit {
  int exit_code;
};

}  // namespace glimtok::console
