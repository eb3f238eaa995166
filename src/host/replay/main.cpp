// glimtok-replay: the program on the replay host, driven by a key script.

#include <csignal>
#include <string_view>
#include <vector>

#include "host/replay/replay_command.h"
#include "host/replay/standard_streams.h"

int main(int argc, char** argv) {
  // A closed reader must fail the program's write, not end the process unseen.
  std::signal(SIGPIPE, SIG_IGN);
  // Before anything opens a file: the record's files must not become standard output.
  glimtok::replay::hold_closed_standard_streams();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return glimtok::replay::replay_command(args);
}
