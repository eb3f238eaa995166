/*
 * Turns scheduled frequency changes into square wave samples. schedule() queues the changes, and
 * render() applies those that are due before it writes each sample. position_ counts silent
 * samples too, so it stays the stream's clock.
 */
#include "host/sound/tone_generator.h"

#include <algorithm>

namespace glimtok::host {

std::uint64_t sample_at(std::chrono::steady_clock::time_point time,
                        std::chrono::steady_clock::time_point anchor_time,
                        std::uint64_t anchor_sample, std::uint32_t sample_rate_hz) {
  const auto since_anchor_ns = std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::nanoseconds>(time - anchor_time).count());
  // At 48000 Hz, 1.5 ms past the anchor gives 1500000 * 48000 / 1000000000 = 72 samples.
  return anchor_sample +
         static_cast<std::uint64_t>(since_anchor_ns) * sample_rate_hz / 1'000'000'000u;
}

void ToneGenerator::schedule(std::uint64_t sample, std::uint32_t frequency_hz) {
  sample = std::max(sample, position_);
  // Keeps the queue in sample order, since render() looks only at its front.
  if (!changes_.empty()) sample = std::max(sample, changes_.back().sample);
  changes_.push_back({sample, frequency_hz});
}

void ToneGenerator::silence() {
  changes_.clear();
  frequency_hz_ = 0;
}

void ToneGenerator::apply(std::uint32_t frequency_hz) {
  // A tone out of silence starts at the beginning of its cycle.
  if (frequency_hz_ == 0) phase_ = 0;
  frequency_hz_ = frequency_hz;
}

void ToneGenerator::render(std::span<std::int16_t> out) {
  for (std::int16_t& sample : out) {
    while (!changes_.empty() && changes_.front().sample <= position_) {
      apply(changes_.front().frequency_hz);
      changes_.pop_front();
    }
    if (frequency_hz_ == 0) {
      sample = 0;
    } else {
      // High for the first half of the cycle: at rate 8 and frequency 2, phases 0 and 2 are high,
      // 4 and 6 low.
      sample = 2 * phase_ < sample_rate_hz_ ? amplitude_ : static_cast<std::int16_t>(-amplitude_);
      phase_ = (phase_ + frequency_hz_) % sample_rate_hz_;
    }
    ++position_;
  }
}

}  // namespace glimtok::host
