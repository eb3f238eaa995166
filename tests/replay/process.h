#pragma once
// Runs glimtok-replay as its own process, as a shell would.

#include <cstdint>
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

// The same with standard input opened from a path (a folder, /dev/zero, ...)
// and, where the build allows it, the address space limited, so that a
// program that reads without end fails rather than takes the machine's memory.
Finished run_replay_process_reading(const std::vector<std::string>& args,
                                    const std::string& input_path);

}  // namespace glimtok::replay::testing
