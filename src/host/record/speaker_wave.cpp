/*
 * Turns timed frequency changes into 16-bit square-wave samples. Each change first renders the
 * time up to its moment at the old frequency and only then switches, so changes must come in time
 * order; run_until renders what follows the last one. Samples leave through the sink in chunks.
 */
#include "host/record/speaker_wave.h"

#include <algorithm>
#include <array>

namespace glimtok::record {

void SpeakerWave::set_frequency(std::uint64_t at_ms, std::uint32_t frequency_hz) {
  render_to(sample_at_ms(at_ms));
  // A tone out of silence starts at the top of its wave, as the timer's output does.
  if (frequency_hz_ == 0) phase_ = 0;
  frequency_hz_ = frequency_hz;
}

void SpeakerWave::run_until(std::uint64_t end_ms) {
  render_to(sample_at_ms(end_ms));
}

void SpeakerWave::render_to(std::uint64_t end_sample) {
  std::array<std::int16_t, 4096> chunk{};
  // A moment already rendered adds nothing, so a change at the same time merely replaces the
  // frequency.
  while (written_ < end_sample) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end_sample - written_));
    for (std::size_t i = 0; i < count; ++i) {
      if (frequency_hz_ == 0) {
        chunk[i] = 0;
        continue;
      }
      chunk[i] = phase_ < kSampleRate / 2 ? kSquareAmplitude : -kSquareAmplitude;
      // The phase counts in kSampleRate-ths of a cycle, so adding the frequency once a sample
      // drifts by no rounding.
      phase_ = static_cast<std::uint32_t>((std::uint64_t(phase_) + frequency_hz_) % kSampleRate);
    }
    sink_(std::span<const std::int16_t>(chunk.data(), count));
    written_ += count;
  }
}

std::vector<std::int16_t> render_speaker(std::span<const FrequencyChange> changes,
                                         std::uint64_t end_ms) {
  std::vector<std::int16_t> samples;
  SpeakerWave wave([&](std::span<const std::int16_t> chunk) {
    samples.insert(samples.end(), chunk.begin(), chunk.end());
  });
  for (const FrequencyChange& change : changes)
    wave.set_frequency(change.at_ms, change.frequency_hz);
  wave.run_until(end_ms);
  return samples;
}

}  // namespace glimtok::record
