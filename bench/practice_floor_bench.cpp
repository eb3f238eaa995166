// A practice key as the replay tool plays it, beside the floor for that work:
// a program that does no more than clear a screen of the same size and fill
// seven discs the size of the board's circles, a row span at a time, in the
// program's fill pattern. Run together, the two give the ratio on one machine
// at one load.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "graphics/fill_patterns.h"
#include "host/keys/compact_key_script.h"
#include "host/replay/replay.h"
#include "machine/video.h"

namespace glimtok::bench {
namespace {

constexpr int kWidth = machine::kGraphicsWidth;
constexpr int kHeight = machine::kGraphicsHeight;

struct Span {
  int y;
  int left;
  int right;
};

// The seven discs of the board's bottom row: radius 15 across and 12 down.
constexpr int kDiscs = 7;
constexpr int kRadiusX = 15;
constexpr int kRadiusY = 12;
constexpr int kFirstCentreX = 15;
constexpr int kCentreStep = 35;
constexpr int kCentreY = 140;
constexpr int kSpansPerDisc = 2 * kRadiusY - 1;

std::array<Span, kDiscs * kSpansPerDisc> DiscSpans() {
  std::array<Span, kDiscs * kSpansPerDisc> spans{};
  std::size_t at = 0;
  for (int disc = 0; disc < kDiscs; ++disc) {
    const int centre_x = kFirstCentreX + disc * kCentreStep;
    for (int dy = -(kRadiusY - 1); dy <= kRadiusY - 1; ++dy) {
      int half = 0;
      while ((half + 1) * (half + 1) * kRadiusY * kRadiusY + dy * dy * kRadiusX * kRadiusX <
             kRadiusX * kRadiusX * kRadiusY * kRadiusY) {
        ++half;
      }
      spans[at++] = {kCentreY + dy, centre_x - half, centre_x + half};
    }
  }
  return spans;
}

void FloorClearAndFillSevenDiscs(benchmark::State& state) {
  const auto spans = DiscSpans();
  const graphics::FillPattern& pattern = graphics::kFillPatterns[graphics::kInterleaveFill];
  std::array<std::array<std::uint8_t, kWidth>, 8> pattern_rows{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < kWidth; ++x)
      pattern_rows[y][x] = graphics::pattern_bit(pattern, x, y) ? 3 : 0;
  }
  std::array<std::uint8_t, kWidth * kHeight> screen{};
  for (auto _ : state) {
    std::memset(screen.data(), 0, screen.size());
    for (const Span& span : spans) {
      std::memcpy(screen.data() + span.y * kWidth + span.left,
                  pattern_rows[span.y & 7].data() + span.left,
                  static_cast<std::size_t>(span.right - span.left + 1));
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FloorClearAndFillSevenDiscs)->Unit(benchmark::kMicrosecond);

// Practice: every letter in turn, each shading its circle and those to its
// right, then q to clear the board, as scripts/measure-replay's long script
// plays it. Reported per key read.
constexpr int kPracticeKeys = 20000;

void PracticeKeyReplayed(benchmark::State& state) {
  std::string text = "3";
  while (text.size() < kPracticeKeys) text += "ABCDEFGHIJKLMNOq";
  auto parsed = host::parse_compact_key_script(text);
  replay::ReplayOptions options;
  options.keys = std::get<host::CompactKeyScript>(std::move(parsed));
  // As the command line runs without a record.
  options.snapshots = false;
  options.on_snapshot = [](const replay::Snapshot&) {};
  options.on_speaker = [](const replay::SpeakerEvent&) {};
  for (auto _ : state) {
    const replay::ReplayResult result = replay::run_replay(options);
    if (!result.script_ended) state.SkipWithError("practice ended before the script");
    benchmark::DoNotOptimize(result.final_screen.video.pixels.data());
  }
  state.counters["per_key"] = benchmark::Counter(
      static_cast<double>(text.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(PracticeKeyReplayed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimtok::bench
