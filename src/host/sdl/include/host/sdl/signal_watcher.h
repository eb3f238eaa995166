#pragma once
// SIGINT, SIGTERM and SIGHUP, taken on a thread of their own with sigwaitinfo,
// so that what they cause runs as ordinary code rather than in a signal handler.

#include <atomic>
#include <functional>
#include <thread>

namespace glimtok::sdl {

// Blocks the three signals in the calling thread. The first thing main does,
// so that from then on each of them waits for the watcher instead of ending
// the process (glimtok's launcher has blocked them before the libraries load).
void block_watched_signals();

// A descriptor that is readable while one of the three is pending (blocked, as
// they are), for a wait before the watcher runs; -1 if none can be had. The
// signal stays pending.
int pending_stop_signal_fd();

// Whether Ctrl+C typed in the terminal that standard error writes to is shown
// there as "^C" already.
bool terminal_echoes_ctrl_c();

class SignalWatcher {
 public:
  // Blocks the three signals in the calling thread, and so in every thread
  // it starts from now on; construct it before any other thread exists.
  // `from_terminal`: the terminal's driver sent it (Ctrl+C typed there), not a process.
  explicit SignalWatcher(std::function<void(int signal, bool from_terminal)> on_signal);
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;
  ~SignalWatcher();

 private:
  std::function<void(int, bool)> on_signal_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace glimtok::sdl
