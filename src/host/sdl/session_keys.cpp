#include "host/sdl/session_keys.h"

namespace glimtok::sdl {

void SessionKeys::record_to(std::unique_ptr<SessionRecorder> recorder, Clock::time_point now) {
  recorder_ = std::move(recorder);
  recorder_->start(now);
}

void SessionKeys::watch(host::CompactKeyScript keys, Clock::time_point now) {
  playback_.emplace(std::move(keys));
  playback_->start(now);
}

void SessionKeys::type(machine::BiosKey key, Clock::time_point now) {
  if (machine_.keyboard.push(key)) typed_.push_back({key, now});
}

void SessionKeys::press_ctrl_break(Clock::time_point now) {
  Clock::rep none = 0;
  break_pressed_.compare_exchange_strong(none, now.time_since_epoch().count());
  machine_.ctrl_break = true;
}

void SessionKeys::type_due_keys(Clock::time_point now) {
  while (playback_ && buffer_has_room()) {
    const auto key = playback_->take_due(now);
    if (!key) return;
    if (key->ctrl_break) {
      press_ctrl_break(now);
    } else {
      type(key->key, now);
    }
  }
}

std::optional<SessionKeys::Clock::time_point> SessionKeys::next_due() const {
  // A full buffer takes the recording's next key only after a read.
  if (!playback_ || !buffer_has_room()) return std::nullopt;
  return playback_->next_due();
}

void SessionKeys::key_read() {
  // Only a read that took a key from the buffer, not the second read of a key
  // without a character.
  if (machine_.keyboard.size() >= typed_.size()) return;
  const TypedKey read = typed_.front();
  typed_.pop_front();
  if (recorder_) recorder_->key({read.key}, read.pressed);
}

void SessionKeys::end_recording() {
  if (!recorder_) return;
  // Ctrl+Break goes into the recording only if the program took it: a press
  // that the program never saw would end the replay where the session went on.
  const Clock::rep pressed = break_pressed_;
  if (pressed != 0 && !machine_.ctrl_break) {
    recorder_->key({{}, true}, Clock::time_point(Clock::duration(pressed)));
  }
  recorder_.reset();
}

}  // namespace glimtok::sdl
