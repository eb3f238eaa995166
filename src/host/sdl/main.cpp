// glimtok: the game in a window.

#include "host/sdl/sdl_host.h"
#include "shell/program.h"

int main() {
  glimtok::sdl::SdlHost host;
  const int exit_code = glimtok::RunProgram(host.machine());
  host.finish();
  return exit_code;
}
