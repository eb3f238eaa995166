// Start-up on the replay host: registration, opening graphics and the title
// drawn, up to the program's first key read.

#include <benchmark/benchmark.h>

#include "host/replay/replay.h"

namespace glimtok::bench {
namespace {

void StartToFirstKeyRead(benchmark::State& state) {
  const replay::ReplayOptions no_keys;
  for (auto _ : state) {
    const replay::ReplayResult result = replay::run_replay(no_keys);
    if (!result.script_ended) state.SkipWithError("the program ended before its first key read");
    benchmark::DoNotOptimize(result.final_screen.video.pixels.data());
  }
}
BENCHMARK(StartToFirstKeyRead)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimtok::bench
