#pragma once
// The program's own time. A DOS program's delays are exact, but a host wakes
// from a wait a little late; counting that lateness as the program's would
// lengthen every tone that a delay times. So the program's time runs with
// the wall clock, its own work included, less the lateness of the host's
// wake-ups since the program last waited for a key. Only when that lag grows
// beyond the slack does the program's time catch up with the wall clock.

#include <chrono>
#include <cstdint>

namespace glimtok::host {

class ProgramClock {
 public:
  using Clock = std::chrono::steady_clock;

  struct Moment {
    Clock::time_point time;
    bool caught_up;  // the program's time was set to the wall clock just before
  };

  // Long enough for a machine under load: a change late for the audio stream
  // still lands within a buffer, while catching up would add the whole lag.
  static constexpr auto kSlack = std::chrono::milliseconds(250);

  explicit ProgramClock(Clock::duration slack = kSlack) : slack_(slack) {}

  // The program's time of something it does at wall time `now`.
  Moment program_time_at(Clock::time_point now);
  // A delay that the program starts at wall time `now`: the wall time to wait for.
  Clock::time_point start_delay(std::uint32_t delay_ms, Clock::time_point now);
  // The host has waited for the delay until wall time `now`: the program's
  // time stands at the delay's end.
  void end_delay(Clock::time_point now);
  // The program waited for a key: its time is the wall clock's again.
  void waited_for_key();
  // The host spent `took` inside a call of the program's on work of its own
  // (opening the audio device): lateness, not the program's time.
  void host_took(Clock::duration took);

 private:
  Clock::duration slack_;
  Clock::duration lag_{};
  bool caught_up_ = true;
  Clock::time_point delay_end_{};
};

}  // namespace glimtok::host
