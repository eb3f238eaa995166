#pragma once
// The PC speaker rendered as a square wave, at 44100 samples a second unless
// told otherwise, every change of tone placed at the sample of its moment on
// the virtual clock.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "host/sound/tone_generator.h"

namespace glimtok::files {

inline constexpr std::uint32_t kSampleRate = 44100;
inline constexpr std::int16_t kSquareAmplitude = 6000;  // about a fifth of full scale

// The first sample at or after a moment: from the absolute time, so that short
// segments never add up rounding errors.
constexpr std::uint64_t sample_at_ms(std::uint64_t ms, std::uint32_t sample_rate = kSampleRate) {
  return ms * sample_rate / 1000;
}

class SpeakerWave {
 public:
  using Sink = std::function<void(std::span<const std::int16_t>)>;

  explicit SpeakerWave(Sink sink, std::uint32_t sample_rate = kSampleRate)
      : sink_(std::move(sink)), sample_rate_(sample_rate), tone_{sample_rate, kSquareAmplitude} {}

  // From at_ms on the speaker sounds frequency_hz, or is silent for 0. Moments go forward.
  void set_frequency(std::uint64_t at_ms, std::uint32_t frequency_hz);
  // Renders everything up to end_ms.
  void run_until(std::uint64_t end_ms);

 private:
  void render_to(std::uint64_t end_sample);

  Sink sink_;
  std::uint32_t sample_rate_;
  host::ToneGenerator tone_;
};

}  // namespace glimtok::files
