#pragma once
// Waking the main thread from its wait, from any thread (the signals', the
// writer's): an event into SDL's queue once the window takes events, a
// condition variable for the wait of a run without a window.

#include <condition_variable>
#include <mutex>
#include <optional>

#include "host/clock/program_clock.h"

namespace glimtok::sdl {

class WakeUp {
 public:
  using Clock = host::ProgramClock::Clock;

  void wake();
  // Whether SDL's event queue is there to take the wake-ups.
  void set_events_running(bool running);
  // Without a window: sleeps until a wake-up or `until`.
  void wait(std::optional<Clock::time_point> until);

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
  bool events_running_ = false;
};

}  // namespace glimtok::sdl
