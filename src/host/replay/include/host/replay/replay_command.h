#pragma once
// glimtok-replay as a whole: the command line, the run, the record, the exit status.

#include <span>
#include <string_view>

namespace glimtok::replay {

int replay_command(std::span<const std::string_view> args);

}  // namespace glimtok::replay
