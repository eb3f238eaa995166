// glimtok-replay: the program on the replay host, driven by a key script.

#include <string>
#include <string_view>
#include <vector>

#include "host/replay/replay_command.h"
#include "host/system/program_arguments.h"
#include "host/system/standard_streams.h"

int main(int argc, char** argv) {
  glimtok::host::prepare_standard_streams();
  const std::vector<std::string> arguments = glimtok::host::program_arguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  return glimtok::replay::replay_command(args);
}
