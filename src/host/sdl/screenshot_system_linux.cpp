#include "host/sdl/screenshot.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "screenshot_system.h"

extern char** environ;

namespace glimtok::sdl {
namespace {

namespace fs = std::filesystem;

// How long xdg-user-dir may take to answer.
constexpr auto kLongestAnswer = std::chrono::seconds(2);
// The longest answer of xdg-user-dir that is taken for a path.
constexpr std::size_t kMostPathBytes = 4096;

fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    return user->pw_dir;
  }
  return "/";
}

// The first line that `xdg-user-dir PICTURES` prints; empty when it cannot run. The
// arguments are fixed and no shell reads them.
std::string xdg_pictures_folder() {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The window host blocks its signals in every thread; the tool must not inherit that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Nor the ignored SIGPIPE and SIGXFSZ.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigaddset(&pipe_signal, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  // A group of its own, so that a tool that hangs goes with what it started.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::array<char*, 3> argv = {const_cast<char*>("xdg-user-dir"), const_cast<char*>("PICTURES"),
                               nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_fds[1]);
  std::string answer;
  if (spawned == 0) {
    // The tool is a shell script that runs the user's user-dirs.dirs: one that
    // hangs must not hold the game, which then takes ~/Pictures.
    const auto give_up = std::chrono::steady_clock::now() + kLongestAnswer;
    bool answered = false;
    std::array<char, 512> buffer{};
    for (;;) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
      pollfd readable{pipe_fds[0], POLLIN, 0};
      if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) == 0) break;
      const ssize_t got = ::read(pipe_fds[0], buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      if (got == 0) {
        answered = true;
        break;
      }
      answer.append(buffer.data(), static_cast<std::size_t>(got));
      if (answer.size() > kMostPathBytes) break;
    }
    if (!answered) ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!answered || !WIFEXITED(status) || WEXITSTATUS(status) != 0) answer.clear();
  }
  ::close(pipe_fds[0]);
  answer = answer.substr(0, answer.find('\n'));
  return answer.size() > kMostPathBytes ? std::string() : answer;
}

}  // namespace

std::tm local_time(std::time_t seconds) {
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return local;
}

fs::path screenshot_folder() {
  const fs::path home = home_folder();
  const fs::path pictures = xdg_pictures_folder();
  // Compared with a final separator on both, so that "/home/me/" is the home folder too.
  const bool named = pictures.is_absolute() &&
                     (pictures / "").lexically_normal() != (home / "").lexically_normal();
  return (named ? pictures : home / "Pictures") / kScreenshotFolderName;
}

}  // namespace glimtok::sdl
