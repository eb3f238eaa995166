/*
 * Runs a program as a forked child whose standard streams are files in a temporary folder, or the
 * pipes and devices the command asks for. Descriptors and strings are prepared before fork, the
 * child rearranges them and calls exec, and the parent keeps a pidfd that wait() polls and send()
 * signals through. wait() reaps the child once and keeps the result in exit_, after which neither
 * send() nor the destructor signals it. RunCommand joins the steps: start, wait, then read the
 * files back before the destructor removes the folder.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "support/file_text.h"

extern char** environ;

namespace glimtok::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error system_error(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// Inherited entries named in `changes` are dropped first, so a changed variable appears once and a
// name mapped to nothing stays out. With A set to "1" and B to nothing, an inherited B=2
// disappears and A=1 is appended.
std::vector<std::string> environment_strings(const Environment& changes) {
  std::vector<std::string> strings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (!changes.contains(text.substr(0, text.find('=')))) strings.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) strings.push_back(name + "=" + *value);
  }
  return strings;
}

// The pointers lead into the given strings, which must outlive the result unchanged. exec finds
// the end of the list by the closing null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Close-on-exec keeps these descriptors out of the program; it inherits the ones that move_to
// places on the wanted numbers.
int open_file(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw system_error("cannot open " + path.string());
  return fd;
}

// The child's descriptors, opened before fork so that the child only calls what is safe there.
struct ChildEnds {
  int input = -1;
  int output = -1;  // -1: descriptor 1 is left closed
  int error = -1;
  int report = -1;

  // Runs in the parent when start() returns or throws; the child leaves by exec or _exit and never
  // gets here. Were the parent to keep its write end of the report pipe, report_line() would never
  // see the end of the stream.
  ~ChildEnds() {
    for (int fd : {input, output, error, report}) {
      if (fd >= 0) ::close(fd);
    }
  }
};

// In the child: `from` becomes `to`, kept open across exec.
void move_to(int from, int to) {
  // dup2 onto the same number changes nothing and would leave close-on-exec set, so the flag is
  // cleared by hand. A copy made by dup2 starts without it.
  if (from == to) {
    ::fcntl(to, F_SETFD, 0);
  } else {
    ::dup2(from, to);
  }
}

// Blocks until the child ends, and reaps it. Only an interrupted wait is retried; ECHILD, when the
// child was already reaped elsewhere, throws.
int ended_status(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw system_error("waitpid failed");
  }
  return status;
}

}  // namespace

ChildProcess::ChildProcess(const Command& command) {
  std::string folder = (std::filesystem::path(::testing::TempDir()) / "glimtok-child-XXXXXX");
  if (::mkdtemp(folder.data()) == nullptr) throw system_error("cannot make a folder");
  folder_ = folder;
  // The destructor does not run when the constructor throws, so the folder has to be removed here
  // before the error is passed on.
  try {
    start(command);
  } catch (...) {
    if (report_ >= 0) ::close(report_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw;
  }
}

void ChildProcess::start(const Command& command) {
  // The temporary stream closes at the end of this statement, so the input is written out before
  // the file is opened for reading. Unlike a pipe, a file takes a long input without blocking the
  // parent.
  std::ofstream(folder_ / "in", std::ios::binary) << command.standard_input;

  ChildEnds ends;
  ends.input = open_file(
      command.standard_input_from.empty() ? folder_ / "in" : command.standard_input_from, O_RDONLY);
  ends.error = open_file(folder_ / "err", O_WRONLY | O_CREAT | O_TRUNC);
  switch (command.output) {
    case OutputTo::Captured:
      ends.output = open_file(folder_ / "out", O_WRONLY | O_CREAT | O_TRUNC);
      break;
    case OutputTo::FullDevice:
      ends.output = open_file("/dev/full", O_WRONLY);
      break;
    case OutputTo::ClosedPipe: {
      std::array<int, 2> pipe_ends{};
      if (::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) throw system_error("cannot make a pipe");
      ::close(pipe_ends[0]);  // the reader is gone before the program writes
      ends.output = pipe_ends[1];
      break;
    }
    case OutputTo::Closed:
      break;
    case OutputTo::UnreadPipe: {
      std::array<int, 2> pipe_ends{};
      if (::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) throw system_error("cannot make a pipe");
      // The test keeps the read end open, so writes to a full pipe block instead of failing as
      // they do with ClosedPipe.
      unread_pipe_ = pipe_ends[0];
      ends.output = pipe_ends[1];
      // The smallest a pipe can be, so that a few writes fill it.
      ::fcntl(ends.output, F_SETPIPE_SZ, 4096);
      break;
    }
  }
  if (command.report_fd) {
    std::array<int, 2> pipe_ends{};
    if (::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) throw system_error("cannot make a pipe");
    report_ = pipe_ends[0];
    ends.report = pipe_ends[1];
  }

  // Built before fork, because allocating in the child could deadlock on a lock that another
  // thread held at that moment.
  std::vector<std::string> arguments = command.argv;
  std::vector<std::string> variables = environment_strings(command.environment);
  std::vector<char*> argument_pointers = pointers(arguments);
  std::vector<char*> variable_pointers = pointers(variables);
  // Its end in the child closes at exec, which tells the moment the program's own start began.
  std::array<int, 2> exec_watch{};
  if (::pipe2(exec_watch.data(), O_CLOEXEC) != 0) throw system_error("cannot make a pipe");
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw system_error("fork failed");
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal will come. The parent's number
    // has then changed, and the child leaves by itself.
    if (::getppid() != parent) ::_exit(127);
    move_to(ends.input, STDIN_FILENO);
    if (ends.output >= 0) {
      move_to(ends.output, STDOUT_FILENO);
    } else {
      ::close(STDOUT_FILENO);
    }
    move_to(ends.error, STDERR_FILENO);
    if (ends.report >= 0) move_to(ends.report, *command.report_fd);
    // The program starts with the signals at their defaults and none blocked, whatever
    // the test runner set: an ignored SIGPIPE would survive exec.
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvpe(argument_pointers[0], argument_pointers.data(), variable_pointers.data());
    ::_exit(127);
  }
  ::close(exec_watch[1]);
  char ignored = 0;
  // Nothing is written to this pipe: read returns 0 once the last write end closes, so the parent
  // must have closed its own first. That also happens when exec fails and the child calls _exit,
  // so a missing program shows up later as exit code 127, not as an exception.
  while (::read(exec_watch[0], &ignored, 1) < 0 && errno == EINTR) {
  }
  execed_ = Clock::now();
  ::close(exec_watch[0]);
  // Debian 12's C library declares pidfd_open without C linkage, so call the kernel.
  exit_watch_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (exit_watch_ < 0) {
    // Built before kill and waitpid, which could overwrite errno.
    const std::runtime_error error = system_error("pidfd_open failed");
    ::kill(pid_, SIGKILL);
    ended_status(pid_);
    throw error;
  }
}

ChildProcess::~ChildProcess() {
  // The child is collected as well as killed, so no zombie stays behind. waitpid is called
  // directly because ended_status can throw, which a destructor must not do; here ECHILD just ends
  // the loop.
  if (!exit_ && pid_ > 0) {
    send(SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (int fd : {exit_watch_, report_, unread_pipe_}) {
    if (fd >= 0) ::close(fd);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// Through the pidfd, so that a signal never reaches another process that took the number.
void ChildProcess::send(int signal) const {
  if (!exit_) ::syscall(SYS_pidfd_send_signal, exit_watch_, signal, nullptr, 0);
}

std::optional<Exit> ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (exit_) return exit_;
  const auto give_up = Clock::now() + timeout;
  pollfd ended{exit_watch_, POLLIN, 0};
  for (;;) {
    // Recomputed on each pass, so interruptions do not extend the deadline. Rounding up turns 0.4
    // ms left into 1 instead of giving up early, and the lower bound of 0 matters because poll
    // takes a negative timeout as no limit. A timeout of zero still checks once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
    const int ready = ::poll(&ended, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready > 0) break;
    if (ready == 0) return std::nullopt;
    if (errno != EINTR) throw system_error("poll failed");
  }
  Exit exit;
  exit.when = Clock::now();
  const int status = ended_status(pid_);
  // A child ended by SIGTERM (15) keeps code at -1 and gets signal 15, which status() turns into
  // 143.
  if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
  exit_ = exit;
  return exit_;
}

std::string ChildProcess::standard_output() const {
  return ReadFile(folder_ / "out");
}

int ChildProcess::unread_output_bytes() const {
  int bytes = 0;
  if (::ioctl(unread_pipe_, FIONREAD, &bytes) != 0) throw system_error("FIONREAD failed");
  return bytes;
}

int ChildProcess::unread_pipe_capacity() const {
  return ::fcntl(unread_pipe_, F_GETPIPE_SZ);
}

std::string ChildProcess::standard_error() const {
  return ReadFile(folder_ / "err");
}

std::optional<std::string> ChildProcess::report_line(std::chrono::milliseconds timeout) {
  const auto give_up = Clock::now() + timeout;
  // Bytes gather in reported_ across calls, so a line that arrives in pieces, or after an earlier
  // timeout, is still completed. The line is not removed: later calls give the same one.
  while (reported_.find('\n') == std::string::npos) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
    pollfd report{report_, POLLIN, 0};
    if (left.count() <= 0) return std::nullopt;
    const int ready = ::poll(&report, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    std::array<char, 256> buffer{};
    const ssize_t got = ::read(report_, buffer.data(), buffer.size());
    if (got <= 0) return std::nullopt;
    reported_.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return reported_.substr(0, reported_.find('\n'));
}

Finished RunCommand(const Command& command, std::chrono::milliseconds timeout) {
  ChildProcess child(command);
  const std::optional<Exit> exit = child.wait(timeout);
  Finished finished;
  if (exit) {
    finished.exit_code = exit->status();
  } else {
    // The test fails but still gets the output so far, with exit_code left at -1. The child is
    // killed when `child` goes out of scope.
    ADD_FAILURE() << command.argv.front() << " still ran after " << timeout.count() << " ms";
  }
  finished.standard_output = child.standard_output();
  finished.standard_error = child.standard_error();
  return finished;
}

}  // namespace glimtok::testing
