/*
 * Runs a program as a child with a changed environment and redirected descriptors, and ties its
 * life to the object that started it. The constructors open the files, let the fork and exec
 * happen in one helper, and then close their own copies. Waiting polls for the end and keeps the
 * result in exit_, which also tells the signalling and destroying code that the pid is no longer
 * theirs. A convenience function combines these steps for a short program, collecting its output
 * through a temporary file.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace glimtok::sdl::testing {
namespace {

// Inherited entries named in the changes are left out first, and those with a value are added
// afterwards. A changed variable thus appears once, and one mapped to nothing disappears.
std::vector<std::string> environment_strings(const Environment& changes) {
  std::vector<std::string> strings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (!changes.contains(name)) strings.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) strings.push_back(name + "=" + *value);
  }
  return strings;
}

// The pointers borrow from the strings, which must stay alive and unmodified until exec. The
// closing null marks the end of the list for exec.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Everything is prepared before fork: the child only calls what is safe there.
pid_t start(const std::vector<std::string>& argv, const Environment& environment, int output_fd,
            int error_fd, int extra_fd) {
  std::vector<std::string> arguments = argv;
  std::vector<std::string> variables = environment_strings(environment);
  std::vector<char*> argument_pointers = pointers(arguments);
  std::vector<char*> variable_pointers = pointers(variables);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come. The changed parent
    // pid reveals that, and the child leaves at once.
    if (::getppid() != parent) ::_exit(127);
    const int input = ::open("/dev/null", O_RDONLY);
    ::dup2(input, STDIN_FILENO);
    if (output_fd >= 0) {
      ::dup2(output_fd, STDOUT_FILENO);
    } else {
      ::close(STDOUT_FILENO);
    }
    ::dup2(error_fd, STDERR_FILENO);
    if (extra_fd >= 0) ::dup2(extra_fd, 3);
    // The test blocks no signals, but make sure the child starts clean.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvpe(argument_pointers[0], argument_pointers.data(), variable_pointers.data());
    ::_exit(127);
  }
  // A failed exec is not reported here: the child exits with 127, which shows up only through
  // wait.
  return pid;
}

int open_for_writing(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  return fd;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                           const std::string& output_path, const std::string& error_path,
                           int extra_fd) {
  const int output_fd = open_for_writing(output_path);
  const int error_fd = open_for_writing(error_path);
  pid_ = start(argv, environment, output_fd, error_fd, extra_fd);
  ::close(output_fd);
  ::close(error_fd);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                           int output_fd, const std::string& error_path) {
  const int error_fd = open_for_writing(error_path);
  pid_ = start(argv, environment, output_fd, error_fd, -1);
  ::close(error_fd);
}

// Once wait has collected the child, its pid may belong to another process, so nothing is killed
// then. Otherwise the waitpid after the kill keeps a zombie from remaining.
ChildProcess::~ChildProcess() {
  if (exit_ || pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

void ChildProcess::send(int signal) const {
  if (!exit_) ::kill(pid_, signal);
}

std::optional<Exit> ChildProcess::wait(std::chrono::milliseconds timeout) {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  while (!exit_) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      Exit exit;
      exit.when = std::chrono::steady_clock::now();
      if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
      exit_ = exit;
      break;
    }
    // Checking the time after waitpid means that even a timeout of zero looks once.
    if (std::chrono::steady_clock::now() >= give_up) break;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return exit_;
}

Output run(const std::vector<std::string>& argv, const Environment& environment,
           std::chrono::milliseconds timeout) {
  char path[] = "/tmp/glimtok-run-XXXXXX";
  const int fd = ::mkstemp(path);
  ::close(fd);
  Output output;
  {
    // The inner scope kills and collects a child that overran before the file is read. The code
    // stays -1 after a timeout or a death by signal.
    ChildProcess child(argv, environment, path);
    if (auto exit = child.wait(timeout)) output.code = exit->code;
  }
  output.bytes = read_file(path);
  ::unlink(path);
  return output;
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace glimtok::sdl::testing
