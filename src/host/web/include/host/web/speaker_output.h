#pragma once
// The speaker through Web Audio. The page's audio clock runs from the first
// key or tap on; a sound out of silence is stamped with the program's time and
// laid out on that clock a margin ahead, and what follows it until the next
// silence by the speaker log's milliseconds (the program's delays), so every
// tone lasts exactly as long as its delay and one speaker log gives the same
// samples wherever it is played (the host's page and its guest's). The square
// wave itself is the shared tone generator's, rendered a delay at a time as
// the program starts each delay, and handed to the page to play at its stream
// sample.

#include <cstdint>
#include <optional>

#include "host/clock/program_clock.h"
#include "host/sound/tone_generator.h"

namespace glimtok::web {

class SpeakerOutput {
 public:
  using Clock = host::ProgramClock::Clock;

  static constexpr std::int16_t kAmplitude = 3000;
  // Ahead of the audio clock by this much, so that the page's scheduling
  // never comes too late for the first tone of a cue.
  static constexpr auto kLatencyMargin = std::chrono::milliseconds(30);

  // The speaker sounds `frequency_hz` (0: silent) from the program's moment `when` on, which
  // is `log_ms` in the speaker log.
  void change(std::uint32_t frequency_hz, std::uint64_t log_ms, host::ProgramClock::Moment when);
  // Nothing changes before `until_ms` of the speaker log: the sound up to then is handed over.
  void hold_until(std::uint64_t until_ms);
  // The program waits for a key: a tone still sounding goes on for good.
  void hold_open();
  // Silent at once, everything handed over stopped.
  void silence();

 private:
  std::uint64_t stream_sample(Clock::time_point time) const;
  // The generator's position at `log_ms`.
  std::uint64_t position_at(std::uint64_t log_ms) const;
  void play(std::uint64_t end_sample, bool loop);

  std::optional<host::ToneGenerator> generator_;
  std::uint32_t sample_rate_hz_ = 0;
  // The generator's position 0 is this sample of the page's audio stream, and `base_ms_` of
  // the speaker log.
  std::uint64_t base_sample_ = 0;
  std::uint64_t base_ms_ = 0;
  Clock::time_point anchor_time_{};
  std::uint64_t anchor_sample_ = 0;
  std::uint32_t frequency_hz_ = 0;
  bool looping_ = false;            // the last sound handed over repeats until cut
  std::uint64_t played_until_ = 0;  // the stream sample where the sound handed over ends
};

}  // namespace glimtok::web
