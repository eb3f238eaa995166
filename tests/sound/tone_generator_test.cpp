// The speaker's wave, sample by sample.

#include "host/sound/tone_generator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "support/audio_stream.h"

namespace glimtok::host {
namespace {

using testing::runs_of;
using testing::sign_changes;

constexpr std::uint32_t kRate = 44100;
constexpr std::int16_t kAmplitude = 1000;

std::vector<std::int16_t> render(ToneGenerator& generator, std::size_t samples,
                                 std::size_t block = 512) {
  std::vector<std::int16_t> out(samples);
  for (std::size_t at = 0; at < samples; at += block) {
    generator.render(std::span(out).subspan(at, std::min(block, samples - at)));
  }
  return out;
}

TEST(ToneGenerator, SoundsExactlyFromTheScheduledSampleToTheNext) {
  // Block sizes that do and do not divide the boundaries.
  for (std::size_t block : {1u, 64u, 441u, 512u, 4096u}) {
    ToneGenerator generator(kRate, kAmplitude);
    generator.schedule(1000, 50);
    generator.schedule(1000 + 2205, 0);
    const auto samples = render(generator, 6000, block);
    const auto runs = runs_of(samples);
    ASSERT_EQ(runs.size(), 3u) << "block " << block;
    EXPECT_EQ(runs[1].start, 1000u);
    EXPECT_EQ(runs[1].length, 2205u) << "50 ms at 44100 Hz";
    // 50 Hz for 50 ms: two and a half cycles, a half-period of 441 samples.
    EXPECT_EQ(sign_changes(samples, 1000, 2205), 4);
    EXPECT_EQ(samples[1000], kAmplitude);
    EXPECT_EQ(samples[1000 + 441], -kAmplitude);
  }
}

TEST(ToneGenerator, ChangesPitchWithNoGapAndTheWaveGoingStraightOn) {
  ToneGenerator generator(kRate, kAmplitude);
  generator.schedule(0, 600);
  generator.schedule(8820, 900);  // 200 ms later
  generator.schedule(8820 + 4410, 0);
  const auto samples = render(generator, 20000);
  const auto runs = runs_of(samples);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].length, 13230u);
  EXPECT_EQ(sign_changes(samples, 0, 8820), 239);  // 240 half cycles of 600 Hz
  // The 900 Hz wave takes up the 600 Hz wave's phase: 8820 samples is exactly
  // 120 cycles, so it starts a cycle, high, and changes sign every 24.5 samples.
  EXPECT_EQ(samples[8820], kAmplitude);
  EXPECT_EQ(sign_changes(samples, 8820, 4410), 179);
}

TEST(ToneGenerator, KeepsThePhaseAcrossAChangeInTheMiddleOfACycle) {
  ToneGenerator generator(kRate, kAmplitude);
  generator.schedule(0, 100);  // 441 samples a cycle, high for 220.5
  generator.schedule(100, 200);
  const auto samples = render(generator, 400);
  // At sample 100 the wave is 100/441 of a cycle in; 200 Hz goes on from
  // there, reaching the half cycle 60 samples later, not 110.
  for (int i = 0; i < 161; ++i) EXPECT_EQ(samples[i], kAmplitude) << i;
  EXPECT_EQ(samples[161], -kAmplitude);
}

TEST(ToneGenerator, SilenceIsImmediateAndForgetsWhatWasScheduled) {
  ToneGenerator generator(kRate, kAmplitude);
  generator.schedule(0, 440);
  generator.schedule(5000, 880);
  render(generator, 100);
  generator.silence();
  const auto samples = render(generator, 10000);
  EXPECT_EQ(runs_of(samples).size(), 1u);
  EXPECT_EQ(samples.front(), 0);
  EXPECT_TRUE(generator.idle());
}

TEST(ToneGenerator, AChangeForThePastTakesEffectAtOnce) {
  ToneGenerator generator(kRate, kAmplitude);
  render(generator, 1000);
  generator.schedule(10, 440);
  const auto samples = render(generator, 10);
  EXPECT_EQ(samples[0], kAmplitude);
}

// A moment on the wall clock as a stream sample, from the anchor's sample on.
struct SampleCase {
  const char* what;
  std::chrono::nanoseconds after_anchor;
  std::uint64_t sample;
};

TEST(SampleAt, CountsWholeSamplesFromTheAnchorAndNeverBeforeIt) {
  const auto anchor = std::chrono::steady_clock::time_point{} + std::chrono::hours(2);
  const std::vector<SampleCase> cases = {
      {"the anchor itself", std::chrono::nanoseconds(0), 1000},
      {"a 50 ms click later", std::chrono::milliseconds(50), 1000 + 2205},
      {"just short of one sample", std::chrono::nanoseconds(22675), 1000},
      {"just past one sample", std::chrono::nanoseconds(22676), 1001},
      {"an hour later, exact", std::chrono::hours(1), 1000 + 44100ull * 3600},
      {"before the anchor", -std::chrono::milliseconds(5), 1000},
  };
  for (const SampleCase& c : cases) {
    EXPECT_EQ(sample_at(anchor + c.after_anchor, anchor, 1000, kRate), c.sample) << c.what;
  }
}

}  // namespace
}  // namespace glimtok::host
