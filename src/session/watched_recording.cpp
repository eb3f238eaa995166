#include "session/watched_recording.h"

namespace glimtok::session {

SessionClock::duration WatchedRecording::wait_of(const std::optional<host::ScriptKey>& key) {
  if (!key) return {};
  return std::chrono::milliseconds(key->wait_ms);
}

std::optional<SessionClock::time_point> WatchedRecording::next_due() const {
  if (done()) return std::nullopt;
  return due_;
}

std::optional<host::ScriptKey> WatchedRecording::take_due(SessionClock::time_point now) {
  if (done() || now < due_) return std::nullopt;
  const host::ScriptKey key = *next_;
  next_ = reader_.next();
  due_ += wait_of(next_);
  return key;
}

}  // namespace glimtok::session
