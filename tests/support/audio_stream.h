#pragma once
// Reading a rendered speaker stream back: the runs of sound and silence, and
// the pitch within a stretch.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace glimtok::testing {

struct Run {
  bool sounding;
  std::size_t start;
  std::size_t length;
};

// Consecutive stretches of non-zero (sounding) and zero (silent) samples.
inline std::vector<Run> runs_of(std::span<const std::int16_t> samples) {
  std::vector<Run> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const bool sounding = samples[i] != 0;
    if (runs.empty() || runs.back().sounding != sounding) runs.push_back({sounding, i, 0});
    ++runs.back().length;
  }
  return runs;
}

// The number of times the wave changes sign within [start, start + length).
inline int sign_changes(std::span<const std::int16_t> samples, std::size_t start,
                        std::size_t length) {
  int changes = 0;
  for (std::size_t i = start + 1; i < start + length; ++i) {
    if ((samples[i] > 0) != (samples[i - 1] > 0)) ++changes;
  }
  return changes;
}

}  // namespace glimtok::testing
