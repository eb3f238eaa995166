#pragma once
// The text cursor's blink, as the adapter blinks it: shown for 8 frames at
// 60 Hz, hidden for 8, counted from the host's start. A graphics mode has no
// cursor. A host presents when the screen or the cursor's phase changed, and
// wakes for the next change of phase only in text mode.

#include <chrono>
#include <cstdint>
#include <optional>

#include "host/clock/program_clock.h"
#include "machine/video.h"

namespace glimtok::host {

class CursorBlink {
 public:
  using Clock = ProgramClock::Clock;

  // Half a period of the blink.
  static constexpr auto kHalfPeriod = std::chrono::milliseconds(133);

  explicit CursorBlink(Clock::time_point epoch = Clock::now()) : epoch_(epoch) {}

  bool shown(const machine::VideoMemory& video, Clock::time_point now) const;
  // When the cursor next appears or goes; nothing in graphics mode.
  std::optional<Clock::time_point> next_change(const machine::VideoMemory& video,
                                               Clock::time_point now) const;

 private:
  Clock::time_point epoch_;
};

// What the last present showed, so that the next is made only for a change.
class ShownScreen {
 public:
  bool shows(const machine::VideoMemory& video, bool cursor) const {
    return generation_ == video.generation && cursor_ == cursor;
  }
  void showed(const machine::VideoMemory& video, bool cursor) {
    generation_ = video.generation;
    cursor_ = cursor;
  }

 private:
  std::optional<std::uint64_t> generation_;
  bool cursor_ = false;
};

}  // namespace glimtok::host
