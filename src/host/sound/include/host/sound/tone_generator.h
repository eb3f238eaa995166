#pragma once
// The speaker's square wave as an audio stream, with each frequency change
// applied at the stream sample it was scheduled for.

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>

namespace glimtok::host {

// The stream sample that plays at `time`, given the sample that played at
// `anchor_time`: counted from the anchor, so that no rounding adds up; a time
// before the anchor is the anchor's sample.
std::uint64_t sample_at(std::chrono::steady_clock::time_point time,
                        std::chrono::steady_clock::time_point anchor_time,
                        std::uint64_t anchor_sample, std::uint32_t sample_rate_hz);

class ToneGenerator {
 public:
  ToneGenerator(std::uint32_t sample_rate_hz, std::int16_t amplitude)
      : sample_rate_hz_(sample_rate_hz), amplitude_(amplitude) {}

  // From stream sample `sample` on, the speaker sounds `frequency_hz` (0: silent).
  // A change scheduled before an earlier one, or before what was already
  // rendered, takes effect as soon as it can.
  void schedule(std::uint64_t sample, std::uint32_t frequency_hz);
  // Silent from the next sample on, with nothing left scheduled.
  void silence();
  // The next samples of the stream.
  void render(std::span<std::int16_t> out);

  // The stream position of the next sample to render.
  std::uint64_t position() const { return position_; }
  bool idle() const { return frequency_hz_ == 0 && changes_.empty(); }

 private:
  struct Change {
    std::uint64_t sample;
    std::uint32_t frequency_hz;
  };

  void apply(std::uint32_t frequency_hz);

  std::uint32_t sample_rate_hz_;
  std::int16_t amplitude_;
  std::deque<Change> changes_;
  std::uint32_t frequency_hz_ = 0;
  // Position within the current cycle, in 1/sample_rate_hz of a cycle; kept
  // across a change of pitch so that the wave goes straight on.
  std::uint64_t phase_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace glimtok::host
