#include "host/replay/replay_host.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "machine/bios_keys.h"
#include "machine/host.h"
#include "words/words_of.h"

namespace glimtok::replay {

namespace {

using Clock = session::Session::Clock;

// The session's clock ends after 292 years; a paced script's waits can add up to more,
// and its keys are all due at that end then.
constexpr auto kLastMs = static_cast<std::uint64_t>(
    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::max()).count());

Clock::time_point at(std::uint64_t virtual_ms) {
  if (virtual_ms >= kLastMs) return Clock::time_point::max();
  return Clock::time_point(std::chrono::milliseconds(virtual_ms));
}

std::uint64_t virtual_ms_of(Clock::time_point when) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
}

}  // namespace

ReplayHost::ReplayHost(const ReplayOptions& options, ReplayResult& result)
    : options_(options), result_(result) {
  if (options.opponent) session_.choose_opponent(*options.opponent, options.seed);
}

void ReplayHost::start() {
  auto keys = std::make_unique<session::WatchedRecording>(options_.keys.reader());
  keys->start(at(now_ms_));
  session_.type_script(std::move(keys),
                       options_.pace ? session::ScriptPace::AtTimes : session::ScriptPace::AsRead,
                       at(now_ms_));
}

void ReplayHost::present() {
  if (options_.on_present) options_.on_present(now_ms_, machine_.video);
}

void ReplayHost::finish() {
  if (machine_.speaker.sounding()) {
    machine_.speaker.frequency_hz = 0;
    speaker_changed();
  }
  result_.final_screen =
      options_.snapshots
          ? snapshot(SnapshotKind::Final)
          : Snapshot{SnapshotKind::Final, now_ms_, machine_.video, words_.on_show(), {}};
}

void ReplayHost::wait_for_key() {
  present();
  // The computer's move, on its turn, comes before the script's next key.
  session_.key_wanted(at(now_ms_));
  if (session_.offer(at(now_ms_))) return;
  // At the script's pace the clock runs on to its next key; typed as read, an empty
  // buffer here means that none is left.
  while (const auto due = session_.next_due()) {
    now_ms_ = std::max(now_ms_, virtual_ms_of(*due));
    if (session_.offer(at(now_ms_))) return;
  }
  result_.script_ended = true;
  write(machine::Stream::Error, "glimtok-replay: key script ended\n");
  throw machine::ProgramExit{kScriptEndedExitCode};
}

void ReplayHost::key_read() {
  session_.key_read();
  take_snapshot(SnapshotKind::Key);
  session_.take_due_keys(at(now_ms_));
}

void ReplayHost::delay(std::uint32_t delay_ms) {
  take_snapshot(SnapshotKind::Delay);
  present();
  report({SpeakerEvent::Kind::Delay, now_ms_, delay_ms});
  now_ms_ += delay_ms;
  session_.take_due_keys(at(now_ms_));
}

void ReplayHost::speaker_changed() {
  const std::uint32_t frequency_hz = machine_.speaker.frequency_hz;
  report(frequency_hz != 0 ? SpeakerEvent{SpeakerEvent::Kind::Tone, now_ms_, frequency_hz}
                           : SpeakerEvent{SpeakerEvent::Kind::Stop, now_ms_, 0});
}

bool ReplayHost::open_graphics() {
  if (options_.no_graphics) return false;
  // With a limit of 2, the first two openings succeed and the third is refused; a limit of 0
  // refuses the first. Refused openings are not counted.
  if (options_.no_graphics_after && graphics_openings_ >= *options_.no_graphics_after) {
    return false;
  }
  ++graphics_openings_;
  return true;
}

bool ReplayHost::write(machine::Stream stream, std::string_view bytes) {
  const bool error_stream = stream == machine::Stream::Error;
  if (options_.on_write) return options_.on_write(error_stream, bytes);
  (error_stream ? result_.standard_error : result_.standard_output) += bytes;
  return true;
}

Snapshot ReplayHost::snapshot(SnapshotKind kind) {
  // What the session told since the snapshot before goes with it: told at a key wait
  // (the screen stands still until the read), or of this moment.
  session_.shown();
  return {kind, now_ms_, machine_.video, words_.on_show(), std::exchange(told_, {})};
}

void ReplayHost::take_snapshot(SnapshotKind kind) {
  if (!options_.snapshots) return;
  if (options_.on_snapshot) {
    options_.on_snapshot(snapshot(kind));
  } else {
    result_.snapshots.push_back(snapshot(kind));
  }
}

void ReplayHost::report(SpeakerEvent event) {
  if (options_.on_speaker) {
    options_.on_speaker(event);
  } else {
    result_.speaker.push_back(event);
  }
}

}  // namespace glimtok::replay
