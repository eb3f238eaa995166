#pragma once
// The PC speaker as the timer's channel 2 drives it: a square wave or silence.

#include <cstdint>

namespace glimtok::machine {

struct Speaker {
  std::uint32_t frequency_hz = 0;  // 0: silent
  bool sounding() const { return frequency_hz != 0; }
};

}  // namespace glimtok::machine
