// glimtok-replay: the program on the replay host, driven by a key script.

#include <string_view>
#include <vector>

#include "host/common/standard_streams.h"
#include "host/replay/replay_command.h"

int main(int argc, char** argv) {
  glimtok::host::prepare_standard_streams();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return glimtok::replay::replay_command(args);
}
