/*
 * Ends another thread's wait. The flag that wake() sets stays until wait() clears it, so a wake
 * that comes first is not lost, and several before one wait count once.
 */
#include "host/sdl/wake_up.h"

#include <SDL.h>

namespace glimtok::sdl {

void WakeUp::wake() {
  std::lock_guard lock(mutex_);
  pending_ = true;
  woken_.notify_all();
  // A thread blocked in SDL's event queue does not notice the condition variable.
  if (events_running_) {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  }
}

void WakeUp::set_events_running(bool running) {
  std::lock_guard lock(mutex_);
  events_running_ = running;
}

void WakeUp::wait(std::optional<Clock::time_point> until) {
  std::unique_lock lock(mutex_);
  const auto woken = [this] { return pending_; };
  if (until) {
    woken_.wait_until(lock, *until, woken);
  } else {
    woken_.wait(lock, woken);
  }
  pending_ = false;
}

}  // namespace glimtok::sdl
