#pragma once
// Programs run as their own processes, as a shell would run them.

#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glimtok::installtest {

struct Command {
  std::vector<std::string> argv;
  std::vector<std::string> unset = {};                        // removed from the environment
  std::vector<std::pair<std::string, std::string>> set = {};  // added or replaced
};

struct Outcome {
  int exit_code = -1;  // 128 + the signal for a process that a signal ended
  std::string standard_output;
  std::string standard_error;
};

// Runs the command to its end (killing it after the timeout) and gives what it wrote.
Outcome Execute(const Command& command, std::chrono::seconds timeout = std::chrono::seconds(120));

// A process left running, its output thrown away; sent SIGTERM when dropped.
class Background {
 public:
  // `report_fd`: a descriptor number the child gets as the write end of a pipe, read by line().
  explicit Background(const Command& command, std::optional<int> report_fd = std::nullopt);
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  ~Background();

  // The first line the child wrote to `report_fd`, or nothing within the timeout.
  std::optional<std::string> line(std::chrono::milliseconds timeout);
  // Sends the signal and gives the exit code (as Execute's).
  int end(int signal);
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
  std::string reported_;
};

}  // namespace glimtok::installtest
