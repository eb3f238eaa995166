#include "host/files/speaker_wave.h"

#include <algorithm>
#include <array>

namespace glimtok::files {

void SpeakerWave::set_frequency(std::uint64_t at_ms, std::uint32_t frequency_hz) {
  // Rendered up to the change first, so that only one change is ever pending.
  render_to(sample_at_ms(at_ms, sample_rate_));
  tone_.schedule(sample_at_ms(at_ms, sample_rate_), frequency_hz);
}

void SpeakerWave::run_until(std::uint64_t end_ms) {
  render_to(sample_at_ms(end_ms, sample_rate_));
}

void SpeakerWave::render_to(std::uint64_t end_sample) {
  std::array<std::int16_t, 4096> chunk{};
  while (tone_.position() < end_sample) {
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(chunk.size(), end_sample - tone_.position()));
    const std::span<std::int16_t> samples(chunk.data(), count);
    tone_.render(samples);
    sink_(samples);
  }
}

}  // namespace glimtok::files
