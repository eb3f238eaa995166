/*
 * Works out the blink's phase from the time since the epoch alone, so calls leave no state behind.
 */
#include "host/picture/cursor_blink.h"

namespace glimtok::host {

bool CursorBlink::shown(const machine::VideoMemory& video, Clock::time_point now) const {
  if (video.mode != machine::VideoMode::Text80x25) return false;
  return (now - epoch_) / kHalfPeriod % 2 == 0;
}

std::optional<CursorBlink::Clock::time_point> CursorBlink::next_change(
    const machine::VideoMemory& video, Clock::time_point now) const {
  if (video.mode != machine::VideoMode::Text80x25) return std::nullopt;
  // Adding 1 keeps the change later than now: exactly 133 ms in, it falls at 266 ms.
  const auto halves = (now - epoch_) / kHalfPeriod + 1;
  return epoch_ + halves * kHalfPeriod;
}

}  // namespace glimtok::host
