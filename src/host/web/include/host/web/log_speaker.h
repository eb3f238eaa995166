#pragma once
// Another page's speaker, from its speaker log as the lines arrive: through
// the same tone generator and Web Audio output as this page's own program,
// so that one log gives the same samples on both pages. A cue is laid out on
// this page's clock from its first line on, and after that by the log's
// milliseconds; a page that sends its lines faster than they play is refused
// beyond a short way ahead.

#include <chrono>
#include <cstdint>

#include "host/clock/program_clock.h"
#include "host/sound/speaker_log.h"
#include "host/web/speaker_output.h"

namespace glimtok::web {

class LogSpeaker {
 public:
  using Clock = host::ProgramClock::Clock;

  // The furthest ahead of this page's clock that a line may lie.
  static constexpr auto kAhead = std::chrono::seconds(2);
  // A delay longer than this sounds as a tone that goes on until the next line.
  static constexpr std::uint32_t kLongestRenderedMs = 1000;

  // A line "<log_ms> tone <value>", "<log_ms> stop" or "<log_ms> delay <value>"; false when
  // it lies too far ahead to be played (nothing of it is).
  bool line(host::SpeakerLogKind kind, std::uint64_t log_ms, std::uint32_t value);
  // The other page's program waits for a key: a tone still sounding goes on for good.
  void key_wait();
  // Silent at once; the next line starts a cue afresh.
  void silence();

 private:
  SpeakerOutput output_;
  Clock::time_point cue_time_{};  // this page's time of the cue's line at `cue_ms_`
  std::uint64_t cue_ms_ = 0;
  bool fresh_ = true;  // the next line starts a cue
};

}  // namespace glimtok::web
