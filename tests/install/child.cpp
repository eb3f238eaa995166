/*
 * Starts programs with posix_spawn and collects what they leave behind. Both ways of running one
 * go through Spawn, which builds the environment and descriptors, and through Reap, which waits
 * and turns the status into an exit code. Execute reads both output streams until they end or time
 * runs out. Background leaves the child running and keeps only an optional report pipe, which
 * line() reads.
 */
#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace glimtok::installtest {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Environment(const Command& command) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // A name about to be set is dropped here too, so the child never sees an inherited entry
    // beside the new one. A name in both lists ends up set.
    const bool dropped =
        std::ranges::find(command.unset, name) != command.unset.end() ||
        std::ranges::any_of(command.set, [&](const auto& pair) { return pair.first == name; });
    if (!dropped) entries.push_back(text);
  }
  for (const auto& [name, value] : command.set) entries.push_back(name + "=" + value);
  return entries;
}

// The pointers lead into the strings, which must stay alive and unchanged while they are used. The
// closing null marks the end of the list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// There is no destructor: whoever makes a pipe closes both ends.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    std::array<int, 2> ends{};
    // Close-on-exec keeps these descriptors out of the child. The copies that Spawn makes with
    // dup2 do not carry the flag, so the child gets just those.
    if (pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read = ends[0];
    write = ends[1];
  }
};

// Starts the child with the given descriptors as its 0, 1, 2 and optionally one more.
pid_t Spawn(const Command& command, int input, int output, int error,
            std::optional<std::pair<int, int>> extra) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  posix_spawn_file_actions_adddup2(&actions, error, 2);
  if (extra) posix_spawn_file_actions_adddup2(&actions, extra->first, extra->second);
  std::vector<std::string> args = command.argv;
  std::vector<std::string> env = Environment(command);
  auto argv = Pointers(args);
  auto envp = Pointers(env);
  pid_t pid = -1;
  // Looks the program up in PATH. It returns the error number itself and does not report through
  // errno.
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    throw std::runtime_error("cannot start " + command.argv[0] + ": " + std::strerror(failed));
  }
  return pid;
}

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // As in a shell, a child ended by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int Reap(pid_t pid) {
  int status = 0;
  // A signal arriving in this process can interrupt the wait, which then has to start again.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return ExitCode(status);
}

}  // namespace

Outcome Execute(const Command& command, std::chrono::seconds timeout) {
  const int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  Pipe out;
  Pipe err;
  const pid_t pid = Spawn(command, null_input, out.write, err.write, std::nullopt);
  close(null_input);
  // The stream ends only when no write end is left open, so with this copy kept the loop below
  // would run until the timeout.
  close(out.write);
  close(err.write);

  Outcome outcome;
  // Both streams are watched together. Reading one to its end first could leave the child stuck on
  // a full pipe for the other.
  std::array<pollfd, 2> streams{{{out.read, POLLIN, 0}, {err.read, POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&outcome.standard_output, &outcome.standard_error};
  const auto deadline = Clock::now() + timeout;
  int open_streams = 2;
  while (open_streams > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    // After an interrupted poll the time left is worked out afresh, so the deadline does not move.
    if (poll(streams.data(), streams.size(), static_cast<int>(left.count())) < 0) continue;
    for (std::size_t i = 0; i < streams.size(); ++i) {
      // A hang-up also sets revents, and the read that follows then returns 0 and closes the
      // stream.
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      std::array<char, 4096> buffer{};
      const ssize_t got = read(streams[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
      } else {
        close(streams[i].fd);
        // poll skips negative descriptors, so the slot can stay in the array.
        streams[i].fd = -1;
        --open_streams;
      }
    }
  }
  // Only a timeout leaves streams open here.
  for (const pollfd& stream : streams) {
    if (stream.fd >= 0) close(stream.fd);
  }
  outcome.exit_code = Reap(pid);
  return outcome;
}

Background::Background(const Command& command, std::optional<int> report_fd) {
  const int null_file = open("/dev/null", O_RDWR | O_CLOEXEC);
  std::optional<Pipe> report;
  if (report_fd) report.emplace();
  pid_ = Spawn(command, null_file, null_file, null_file,
               report ? std::optional(std::pair(report->write, *report_fd)) : std::nullopt);
  close(null_file);
  if (report) {
    // With only the child's side left open, its exit ends the stream and line() need not wait out
    // its timeout.
    close(report->write);
    report_ = report->read;
  }
}

Background::~Background() {
  if (running()) end(SIGTERM);
  if (report_ >= 0) close(report_);
}

std::optional<std::string> Background::line(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The text read stays in reported_, so a partial line survives a timeout and a later call gives
  // the same first line again.
  while (reported_.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd report{report_, POLLIN, 0};
    if (left.count() <= 0 || poll(&report, 1, static_cast<int>(left.count())) <= 0) {
      return std::nullopt;
    }
    std::array<char, 256> buffer{};
    const ssize_t got = read(report_, buffer.data(), buffer.size());
    if (got <= 0) return std::nullopt;
    reported_.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return reported_.substr(0, reported_.find('\n'));
}

// Call this only while running() is true: afterwards pid_ is -1, which kill takes to mean every
// process it may signal. A child that has already exited still counts as running until it is
// reaped here.
int Background::end(int signal) {
  kill(pid_, signal);
  const int exit_code = Reap(pid_);
  pid_ = -1;
  return exit_code;
}

}  // namespace glimtok::installtest
