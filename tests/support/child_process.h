#pragma once
// Programs a test runs as processes of their own, as a shell would: the replay
// command, the window game, the tools, Xvfb and the X tools. Each dies with the
// test process, so none is left behind whatever becomes of the test.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace glimtok::testing {

// The test's environment with some variables set (a value) or removed (nothing).
using Environment = std::map<std::string, std::optional<std::string>>;

// Where the child's standard output goes.
enum class OutputTo : std::uint8_t {
  Captured,
  FullDevice,  // /dev/full: every write fails
  ClosedPipe,  // a pipe whose reader has gone
  Closed,      // no standard output at all: descriptor 1 is not open
  UnreadPipe,  // a pipe of one page that the test holds open and never reads
};

struct Command {
  std::vector<std::string> argv;  // the program is looked up on PATH unless it has a slash
  Environment environment = {};
  std::string standard_input = {};  // the whole of it
  OutputTo output = OutputTo::Captured;
  // A descriptor number the child gets as the write end of a pipe, read by report_line().
  std::optional<int> report_fd = std::nullopt;
  // Standard input opened from this path instead (a folder, /dev/zero, ...), when given.
  std::filesystem::path standard_input_from = {};
};

struct Exit {
  int code = -1;   // the exit status when the program returned
  int signal = 0;  // the signal that ended it otherwise
  std::chrono::steady_clock::time_point when;

  // As a shell gives it: the code, or 128 + the signal.
  int status() const { return signal != 0 ? 128 + signal : code; }
};

class ChildProcess {
 public:
  // Starts the command; throws when it cannot. Standard error is always captured.
  explicit ChildProcess(const Command& command);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills it if it still runs.
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // When it called exec: the moment the program's own start began.
  std::chrono::steady_clock::time_point execed() const { return execed_; }
  void send(int signal) const;
  // Waits until it ends, for at most `timeout`; nothing if it still runs.
  std::optional<Exit> wait(std::chrono::milliseconds timeout);

  // What it has written so far.
  std::string standard_output() const;
  // With OutputTo::UnreadPipe: the bytes in the pipe, and how many it holds.
  int unread_output_bytes() const;
  int unread_pipe_capacity() const;
  std::string standard_error() const;
  // The first line it wrote to the report descriptor, or nothing within the timeout.
  std::optional<std::string> report_line(std::chrono::milliseconds timeout);

 private:
  void start(const Command& command);

  std::filesystem::path folder_;  // its standard input, output and error as files
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point execed_;
  int exit_watch_ = -1;  // readable once the child has ended
  int report_ = -1;
  int unread_pipe_ = -1;  // the read end of OutputTo::UnreadPipe
  std::string reported_;
  std::optional<Exit> exit_;
};

struct Finished {
  int exit_code = -1;  // 128 + the signal for a process that a signal ended, -1 if killed
  std::string standard_output;
  std::string standard_error;
};

// Runs the command to its end (killing it after the timeout) and gives what it wrote.
Finished RunCommand(const Command& command,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(120000));

}  // namespace glimtok::testing
