#include "host/sdl/signal_watcher.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

namespace glimtok::sdl {
namespace {

sigset_t watched_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

// Our controlling terminal (tcgetpgrp answers only for that one), echoing control
// characters.
bool terminal_echoes_ctrl_c() {
  termios modes{};
  if (::tcgetpgrp(STDERR_FILENO) < 0 || ::tcgetattr(STDERR_FILENO, &modes) != 0) return false;
  return (modes.c_lflag & ECHO) != 0 && (modes.c_lflag & ECHOCTL) != 0;
}

void block_watched_signals() {
  const sigset_t set = watched_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int pending_stop_signal_fd() {
  const sigset_t set = watched_signals();
  return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

SignalWatcher::SignalWatcher(std::function<void(int, bool)> on_signal)
    : on_signal_(std::move(on_signal)) {
  const sigset_t set = watched_signals();
  block_watched_signals();
  thread_ = std::thread([this, set] {
    for (;;) {
      siginfo_t info{};
      const int signal = sigwaitinfo(&set, &info);
      if (signal < 0) continue;
      if (stopping_) return;
      // A terminal's driver sends its signals as the kernel, a process as a user.
      on_signal_(signal, info.si_code == SI_KERNEL);
    }
  });
}

SignalWatcher::~SignalWatcher() {
  stopping_ = true;
  // Any of the watched signals wakes the thread; it is blocked everywhere, so
  // it stays pending for sigwaitinfo.
  pthread_kill(thread_.native_handle(), SIGHUP);
  thread_.join();
}

}  // namespace glimtok::sdl
