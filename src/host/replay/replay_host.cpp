#include "host/replay/replay_host.h"

#include <algorithm>
#include <utility>

#include "host/keys/script_typing.h"
#include "machine/bios_keys.h"
#include "machine/host.h"
#include "words/words_of.h"

namespace glimtok::replay {

ReplayHost::ReplayHost(const ReplayOptions& options, ReplayResult& result)
    : options_(options), result_(result), remaining_(options.keys.reader()) {
  if (options.opponent) session_.choose_opponent(*options.opponent, options.seed);
}

void ReplayHost::start() {
  offer_next_key();
}

void ReplayHost::offer_next_key() {
  if (options_.pace) {
    press_due_keys();
  } else if (session_.computer_chosen()) {
    press_ctrl_breaks();
  } else {
    type_next_key();
  }
}

std::optional<host::ScriptKey> ReplayHost::take_key() {
  if (looked_at_) return std::exchange(looked_at_, std::nullopt);
  return remaining_.next();
}

void ReplayHost::press_ctrl_breaks() {
  while (auto next = take_key()) {
    if (!next->ctrl_break) {
      looked_at_ = next;
      return;
    }
    machine_.ctrl_break = true;
  }
}

std::optional<std::uint64_t> ReplayHost::press_due_keys() {
  while (auto next = take_key()) {
    const std::uint64_t due_ms = last_due_ms_ + next->wait_ms;
    if (due_ms > now_ms_ || machine_.keyboard.size() == machine::KeyBuffer::kCapacity) {
      looked_at_ = next;
      return due_ms;
    }
    last_due_ms_ = due_ms;
    if (next->ctrl_break) {
      machine_.ctrl_break = true;
    } else {
      machine_.keyboard.push(next->key);
    }
  }
  return std::nullopt;
}

void ReplayHost::present() {
  if (options_.on_present) options_.on_present(now_ms_, machine_.video);
}

void ReplayHost::type_next_key() {
  host::type_next_script_key(machine_, [this] { return take_key(); });
}

void ReplayHost::finish() {
  if (machine_.speaker.sounding()) {
    machine_.speaker.frequency_hz = 0;
    speaker_changed();
  }
  result_.final_screen = {SnapshotKind::Final, now_ms_, machine_.video, words_.on_show()};
}

void ReplayHost::wait_for_key() {
  present();
  // The computer's move, on its turn, comes before the script's next key.
  session_.key_wanted(session::Session::Clock::time_point(std::chrono::milliseconds(now_ms_)));
  if (session_.offer(session::Session::Clock::time_point(std::chrono::milliseconds(now_ms_)))) {
    return;
  }
  if (options_.pace) {
    // The buffer is empty, so the next key waits only for its time.
    if (const auto due_ms = press_due_keys()) {
      now_ms_ = std::max(now_ms_, *due_ms);
      press_due_keys();
    }
  } else {
    // Keys are typed as the one before is read, so an empty buffer here means none is left.
    type_next_key();
  }
  if (!machine_.keyboard.empty() || machine_.ctrl_break) return;
  result_.script_ended = true;
  write(machine::Stream::Error, "glimtok-replay: key script ended\n");
  throw machine::ProgramExit{kScriptEndedExitCode};
}

void ReplayHost::key_read() {
  session_.key_read();
  take_snapshot(SnapshotKind::Key);
  if (options_.pace) {
    press_due_keys();
    return;
  }
  // The second read of a key without a character takes no buffer entry: the key typed
  // after the first read is still waiting then.
  if (machine_.keyboard.empty()) offer_next_key();
}

void ReplayHost::delay(std::uint32_t delay_ms) {
  take_snapshot(SnapshotKind::Delay);
  present();
  report({SpeakerEvent::Kind::Delay, now_ms_, delay_ms});
  now_ms_ += delay_ms;
  if (options_.pace) press_due_keys();
}

void ReplayHost::speaker_changed() {
  const std::uint32_t frequency_hz = machine_.speaker.frequency_hz;
  report(frequency_hz != 0 ? SpeakerEvent{SpeakerEvent::Kind::Tone, now_ms_, frequency_hz}
                           : SpeakerEvent{SpeakerEvent::Kind::Stop, now_ms_, 0});
}

bool ReplayHost::open_graphics() {
  if (options_.no_graphics) return false;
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

void ReplayHost::take_snapshot(SnapshotKind kind) {
  if (!options_.snapshots) return;
  if (options_.on_snapshot) {
    options_.on_snapshot(Snapshot{kind, now_ms_, machine_.video, words_.on_show()});
  } else {
    result_.snapshots.push_back({kind, now_ms_, machine_.video, words_.on_show()});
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
