#pragma once
// Programs that a test starts: the game, Xvfb and the X tools. Each dies with
// the test process, so none is left behind whatever becomes of the test.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace glimtok::sdl::testing {

// The test's environment with some variables set (a value) or removed (nothing).
using Environment = std::map<std::string, std::optional<std::string>>;

struct Exit {
  int code = -1;   // the exit status when the program returned
  int signal = 0;  // the signal that ended it otherwise
  std::chrono::steady_clock::time_point when;
};

class ChildProcess {
 public:
  // Starts `argv` with standard input from /dev/null, standard output and
  // error into the given files (or /dev/null), and `extra_fd` (if not -1)
  // as descriptor 3.
  ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
               const std::string& output_path = "/dev/null",
               const std::string& error_path = "/dev/null", int extra_fd = -1);
  // The same with a descriptor of the caller's as standard output, or with
  // standard output closed when `output_fd` is -1.
  ChildProcess(const std::vector<std::string>& argv, const Environment& environment, int output_fd,
               const std::string& error_path);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills it if it still runs.
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  void send(int signal) const;
  // Waits until it ends, for at most `timeout`; nothing if it still runs.
  std::optional<Exit> wait(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  std::optional<Exit> exit_;
};

struct Output {
  int code = -1;
  std::string bytes;  // standard output
};

// Runs a program to its end (killed after `timeout`) and gives its standard output.
Output run(const std::vector<std::string>& argv, const Environment& environment,
           std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

std::string read_file(const std::string& path);

}  // namespace glimtok::sdl::testing
