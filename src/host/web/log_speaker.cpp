#include "host/web/log_speaker.h"

#include <emscripten.h>

namespace glimtok::web {

bool LogSpeaker::line(host::SpeakerLogKind kind, std::uint64_t log_ms, std::uint32_t value) {
  const auto now = Clock::now();
  bool starts = fresh_ || log_ms < cue_ms_;
  auto at = now;
  if (!starts) {
    at = cue_time_ + std::chrono::milliseconds(log_ms - cue_ms_);
    if (at > now + kAhead) return false;
    // Lines that come late by more than the slack start the cue again here.
    starts = at + host::ProgramClock::kSlack < now;
  }
  if (starts) {
    cue_time_ = at = now;
    cue_ms_ = log_ms;
    fresh_ = false;
  }
  if (kind != host::SpeakerLogKind::Delay) {
    output_.change(kind == host::SpeakerLogKind::Tone ? value : 0, log_ms, {at, starts});
  } else if (value > kLongestRenderedMs) {
    output_.hold_open();
  } else {
    output_.hold_until(log_ms + value);
  }
  return true;
}

void LogSpeaker::key_wait() {
  output_.hold_open();
  fresh_ = true;
}

void LogSpeaker::silence() {
  output_.silence();
  fresh_ = true;
}

}  // namespace glimtok::web

namespace {
glimtok::web::LogSpeaker log_speaker;
}  // namespace

extern "C" {

// Another page's speaker log, a line at a time: `kind` 0 a tone, 1 a stop, 2 a delay (as the
// log names them), 3 its program waits for a key, 4 silent at once. 0 when the line is refused.
EMSCRIPTEN_KEEPALIVE int glimtok_log_sound(int kind, double log_ms, int value) {
  using glimtok::host::SpeakerLogKind;
  if (kind == 3) {
    log_speaker.key_wait();
  } else if (kind == 4) {
    log_speaker.silence();
  } else if (kind >= 0 && kind < 3 && log_ms >= 0 && value >= 0) {
    return log_speaker.line(static_cast<SpeakerLogKind>(kind), static_cast<std::uint64_t>(log_ms),
                            static_cast<std::uint32_t>(value))
               ? 1
               : 0;
  }
  return 1;
}

}  // extern "C"
