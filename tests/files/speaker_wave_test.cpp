// The speaker as it sounds in speaker.wav: where each tone begins and ends, to
// the sample, and a wave without gaps or restarts across a change of pitch.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "host/files/speaker_wave.h"

namespace glimtok::files {
namespace {

// The speaker sounds each frequency from its moment on.
struct FrequencyChange {
  std::uint64_t at_ms;
  std::uint32_t frequency_hz;
};

std::vector<std::int16_t> render_speaker(const std::vector<FrequencyChange>& changes,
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

struct Sounding {
  std::size_t first = 0;  // first sample that is not silent
  std::size_t end = 0;    // one past the last one
};

Sounding sounding_span(const std::vector<std::int16_t>& samples) {
  Sounding span{samples.size(), 0};
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    span.first = std::min(span.first, i);
    span.end = i + 1;
  }
  return span;
}

std::size_t silent_samples_between(const std::vector<std::int16_t>& samples, Sounding span) {
  std::size_t silent = 0;
  for (std::size_t i = span.first; i < span.end; ++i) silent += samples[i] == 0;
  return silent;
}

// Lengths of the runs of equal sign, without the first and the last (cut by the edges).
std::vector<std::size_t> inner_half_periods(const std::vector<std::int16_t>& samples,
                                            Sounding span) {
  std::vector<std::size_t> runs;
  std::size_t start = span.first;
  for (std::size_t i = span.first + 1; i <= span.end; ++i) {
    if (i == span.end || (samples[i] > 0) != (samples[i - 1] > 0)) {
      runs.push_back(i - start);
      start = i;
    }
  }
  if (runs.size() < 2) return {};
  return {runs.begin() + 1, runs.end() - 1};
}

struct ToneCase {
  std::uint64_t on_ms;
  std::uint64_t off_ms;
  std::size_t first_sample;
  std::size_t end_sample;
};

void PrintTo(const ToneCase& c, std::ostream* out) {
  *out << "tone from " << c.on_ms << " ms to " << c.off_ms << " ms";
}

class ToneBoundaryTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneBoundaryTest, SoundsFromTheSampleOfItsStartToTheSampleOfItsStop) {
  const ToneCase& tone = GetParam();
  const std::vector<FrequencyChange> changes = {{tone.on_ms, 50}, {tone.off_ms, 0}};
  const std::vector<std::int16_t> samples = render_speaker(changes, tone.off_ms + 20);
  const Sounding span = sounding_span(samples);
  EXPECT_EQ(span.first, tone.first_sample);
  EXPECT_EQ(span.end, tone.end_sample);
  EXPECT_EQ(silent_samples_between(samples, span), 0u);
}

// 44.1 samples a millisecond: each boundary is the whole sample at or after its moment.
INSTANTIATE_TEST_SUITE_P(Tones, ToneBoundaryTest,
                         ::testing::Values(ToneCase{0, 50, 0, 2205}, ToneCase{5, 6, 220, 264},
                                           ToneCase{9, 10, 396, 441}, ToneCase{1, 11, 44, 485},
                                           ToneCase{1000, 1050, 44100, 46305}));

TEST(SpeakerWaveTest, LengthIsTheRunsTimeInSamples) {
  EXPECT_EQ(render_speaker({}, 0).size(), 0u);
  EXPECT_EQ(render_speaker({}, 3000).size(), 132300u);
  EXPECT_EQ(render_speaker({}, 7).size(), 308u);
}

TEST(SpeakerWaveTest, ManyShortTonesAddUpWithoutRoundingEachOne) {
  // Ten changes of pitch a millisecond apart: 441 samples, where rounding each
  // millisecond to 44 samples would give 440.
  std::vector<FrequencyChange> changes;
  for (std::uint64_t ms = 0; ms < 10; ++ms) changes.push_back({ms, ms % 2 ? 2000u : 1000u});
  changes.push_back({10, 0});
  const std::vector<std::int16_t> samples = render_speaker(changes, 20);
  const Sounding span = sounding_span(samples);
  EXPECT_EQ(span.first, 0u);
  EXPECT_EQ(span.end, 441u);
  EXPECT_EQ(silent_samples_between(samples, span), 0u);
}

TEST(SpeakerWaveTest, IsASquareWaveOfTheTonesPitch) {
  // 2205 Hz has a period of exactly 20 samples.
  const std::vector<std::int16_t> samples = render_speaker({{{0, 2205}}}, 10);
  ASSERT_EQ(samples.size(), 441u);
  for (std::size_t i = 0; i < 400; ++i) {
    EXPECT_EQ(samples[i], -samples[i + 10]) << "sample " << i;
    EXPECT_EQ(samples[i], samples[i + 20]) << "sample " << i;
    EXPECT_GT(std::abs(samples[i]), 1000) << "sample " << i;
    EXPECT_LT(std::abs(samples[i]), 16384) << "sample " << i;
  }
}

TEST(SpeakerWaveTest, ChangeOfPitchCarriesThePhaseOn) {
  // 2205 Hz (half period 10 samples) for 3 ms, then 4410 Hz (half period 5).
  // At 3 ms (sample 132) the wave stands 2 samples into a half period: a wave
  // that restarted there would leave a half period of 2 samples.
  const std::vector<FrequencyChange> changes = {{0, 2205}, {3, 4410}, {6, 0}};
  const std::vector<std::int16_t> samples = render_speaker(changes, 6);
  const Sounding span = sounding_span(samples);
  ASSERT_EQ(span.end, 264u);
  EXPECT_EQ(silent_samples_between(samples, span), 0u);
  const std::vector<std::size_t> halves = inner_half_periods(samples, span);
  ASSERT_FALSE(halves.empty());
  for (std::size_t half : halves) {
    EXPECT_GE(half, 5u);
    EXPECT_LE(half, 10u);
  }
  // Before the change the half periods are those of the lower pitch, after it of the higher.
  EXPECT_EQ(halves.front(), 10u);
  EXPECT_EQ(halves.back(), 5u);
}

TEST(SpeakerWaveTest, RenderingOnTheWayLeavesTheWaveAsItWouldBe) {
  // Rendering up to a moment between changes must neither restart nor shift the wave.
  std::vector<std::int16_t> streamed;
  SpeakerWave wave([&](std::span<const std::int16_t> chunk) {
    streamed.insert(streamed.end(), chunk.begin(), chunk.end());
  });
  wave.set_frequency(0, 600);
  wave.run_until(77);
  wave.run_until(150);
  wave.set_frequency(200, 900);
  wave.run_until(201);
  wave.set_frequency(300, 0);
  wave.run_until(500);
  const std::vector<FrequencyChange> changes = {{0, 600}, {200, 900}, {300, 0}};
  EXPECT_EQ(streamed.size(), 22050u);
  EXPECT_EQ(streamed, render_speaker(changes, 500));
}

}  // namespace
}  // namespace glimtok::files
