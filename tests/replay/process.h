#pragma once
// Runs glimtok-replay as its own process, as a shell would.

#include <string>
#include <vector>

namespace glimtok::replay::testing {

enum class Output : std::uint8_t {
  Captured,
  FullDevice,  // /dev/full: every write fails
  ClosedPipe,  // a pipe whose reader has gone
  Closed,      // no standard output at all: descriptor 1 is not open
};

struct Finished {
  int exit_code = -1;
  std::string standard_output;
  std::string standard_error;
};

Finished run_replay_process(const std::vector<std::string>& args, Output output = Output::Captured,
                            const std::string& standard_input = "");

}  // namespace glimtok::replay::testing
