#include "host/clock/program_clock.h"

namespace glimtok::host {

ProgramClock::Moment ProgramClock::program_time_at(Clock::time_point now) {
  const Moment moment{now - lag_, caught_up_};
  caught_up_ = false;
  return moment;
}

ProgramClock::Clock::time_point ProgramClock::start_delay(std::uint32_t delay_ms,
                                                          Clock::time_point now) {
  const auto length = std::chrono::milliseconds(delay_ms);
  delay_end_ = program_time_at(now).time + length;
  return now + length;
}

void ProgramClock::end_delay(Clock::time_point now) {
  lag_ = now - delay_end_;
  if (lag_ > slack_ || lag_ < Clock::duration::zero()) waited_for_key();
}

void ProgramClock::host_took(Clock::duration took) {
  lag_ += took;
  if (lag_ > slack_) waited_for_key();
}

void ProgramClock::waited_for_key() {
  lag_ = Clock::duration::zero();
  caught_up_ = true;
}

}  // namespace glimtok::host
