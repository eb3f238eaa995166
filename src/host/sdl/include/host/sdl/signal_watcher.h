#pragma once
// SIGINT, SIGTERM and SIGHUP, taken on a thread of their own with sigwait, so
// that what they cause runs as ordinary code rather than in a signal handler.

#include <atomic>
#include <functional>
#include <thread>

namespace glimtok::sdl {

// Blocks the three signals in the calling thread. The first thing main does,
// so that from then on each of them waits for the watcher instead of ending
// the process; only the dynamic loader's time before main stays uncovered.
void block_watched_signals();

class SignalWatcher {
 public:
  // Blocks the three signals in the calling thread, and so in every thread
  // it starts from now on; construct it before any other thread exists.
  explicit SignalWatcher(std::function<void(int signal)> on_signal);
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;
  ~SignalWatcher();

 private:
  std::function<void(int)> on_signal_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace glimtok::sdl
