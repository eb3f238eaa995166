/*
 * Runs the replay binary as a child process and returns its exit code with what it wrote to
 * standard output and standard error. Both entry points put the binary's path before the arguments
 * and hand the list to one spawning function; they differ in where standard input comes from and
 * in whether the address space is limited. Captured output goes to temporary files rather than
 * pipes, so the parent can wait for the child first and read afterwards, with no full pipe to
 * block the child.
 */
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "support/file_text.h"

extern char** environ;

namespace glimtok::replay::testing {
namespace {

// Keeps a file on disk for as long as the object lives, so that a child can open it by name.
class TempFile {
 public:
  explicit TempFile(const std::string& contents = "") {
    path_ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
            "/glimtok-replay-test-XXXXXX";
    // mkstemp replaces the X's in place, so path_ holds the real name only after this call.
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("cannot make a temporary file");
    if (::write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
      throw std::runtime_error("cannot write a temporary file");
    }
    ::close(fd);
  }
  ~TempFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }
  std::string contents() const { return glimtok::testing::ReadFile(path_); }

 private:
  std::string path_;
};

// An address space far beyond what a run needs, and far below the machine's memory.
constexpr const char* kAddressSpaceLimit = "--as=536870912";

// AddressSanitizer reserves terabytes of address space for its shadow memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAllowed = false;
#else
constexpr bool kLimitAllowed = true;
#endif

Finished spawn(std::vector<std::string> argv_text, Output output, const std::string& input_path) {
  TempFile out;
  TempFile err;
  std::vector<char*> argv;
  // These pointers reach into argv_text's own strings, so the vector must stay unchanged until the
  // child has started.
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.path().c_str(), O_WRONLY, 0);
  int pipe_fds[2] = {-1, -1};
  switch (output) {
    case Output::Captured:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.path().c_str(), O_WRONLY, 0);
      break;
    case Output::FullDevice:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case Output::ClosedPipe:
      if (::pipe(pipe_fds) != 0) throw std::runtime_error("cannot make a pipe");
      ::close(pipe_fds[0]);  // the reader is gone before the program writes
      // The child copies the write end to descriptor 1 before it closes the original; the other
      // way round there would be nothing left to copy.
      posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
      break;
    case Output::Closed:
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      break;
  }
  // The program starts with SIGPIPE at its default, whatever the test runner set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // The search along PATH is what finds prlimit, which is given by its bare name.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv_text[0]);
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so it is taken up again.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  Finished finished;
  // A child ended by a signal is reported as a shell does it: SIGKILL, number 9, gives 137.
  finished.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  finished.standard_output = out.contents();
  finished.standard_error = err.contents();
  return finished;
}

std::vector<std::string> replay_argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {GLIMTOK_REPLAY_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

Finished run_replay_process(const std::vector<std::string>& args, Output output,
                            const std::string& standard_input) {
  TempFile in(standard_input);
  return spawn(replay_argv(args), output, in.path());
}

Finished run_replay_process_reading(const std::vector<std::string>& args,
                                    const std::string& input_path) {
  std::vector<std::string> argv = replay_argv(args);
  // prlimit sets the limit and then becomes the command after "--", so the exit code is still the
  // replay binary's own.
  if (kLimitAllowed) argv.insert(argv.begin(), {"prlimit", kAddressSpaceLimit, "--"});
  return spawn(std::move(argv), Output::Captured, input_path);
}

}  // namespace glimtok::replay::testing
