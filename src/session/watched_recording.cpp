#include "session/watched_recording.h"

#include <utility>

namespace glimtok::session {
namespace {

// Waits of 49 days each add up past the clock's last moment within 2,148 keys: the
// keys after that are all due at that moment.
SessionClock::time_point later(SessionClock::time_point when, SessionClock::duration wait) {
  if (when > SessionClock::time_point::max() - wait) return SessionClock::time_point::max();
  return when + wait;
}

}  // namespace

void WatchedRecording::start(SessionClock::time_point when) {
  due_ = later(when, wait_of(next_));
}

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
  due_ = later(due_, wait_of(next_));
  return key;
}

WatchedKeys::WatchedKeys(std::vector<host::ScriptKey> keys, SessionClock::time_point start)
    : keys_(std::move(keys)), due_(start) {
  if (!done()) due_ = later(due_, std::chrono::milliseconds(keys_.front().wait_ms));
}

std::optional<SessionClock::time_point> WatchedKeys::next_due() const {
  if (done()) return std::nullopt;
  return due_;
}

std::optional<host::ScriptKey> WatchedKeys::take_due(SessionClock::time_point now) {
  if (done() || now < due_) return std::nullopt;
  const host::ScriptKey key = keys_[next_++];
  if (!done()) due_ = later(due_, std::chrono::milliseconds(keys_[next_].wait_ms));
  return key;
}

}  // namespace glimtok::session
