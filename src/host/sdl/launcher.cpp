// glimtok: starts the game in a window with its stop signals already held.
//
// The game links SDL, whose sixty-odd libraries keep the dynamic loader busy
// for 5-12 ms before the game's main runs; SIGTERM, SIGHUP or SIGINT in that
// time would end it by the signal itself. This program has no libraries to
// load: it blocks the three signals within a fraction of a millisecond of
// exec, and both the block and a signal that came meanwhile outlast the exec
// of the game, whose watcher then takes it as its own.

#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Where the game lies beside this program: in the build tree, and installed.
constexpr const char* kGamePaths[] = {"glimtok-window", GLIMTOK_INSTALLED_GAME};

void write_text(const char* text) {
  const ssize_t ignored = ::write(STDERR_FILENO, text, ::strlen(text));
  (void)ignored;
}

}  // namespace

int main(int, char** argv) {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  sigprocmask(SIG_BLOCK, &stop_signals, nullptr);

  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  const char* slash = length > 0 ? static_cast<const char*>(::memrchr(path, '/', length)) : nullptr;
  const std::size_t folder_length =
      slash != nullptr ? static_cast<std::size_t>(slash - path + 1) : 0;
  int error = ENOENT;
  for (const char* game : kGamePaths) {
    if (folder_length + ::strlen(game) + 1 > sizeof path) continue;
    // The length was checked above: the name and its end fit.
    ::memcpy(path + folder_length, game, ::strlen(game) + 1);
    ::execv(path, argv);
    error = errno;
  }
  write_text("glimtok: cannot start the game: ");
  write_text(::strerror(error));
  write_text("\n");
  return 127;
}
