#pragma once
// A recording being watched (--watch, a shared link): each key typed again
// when its time has come, at the pace it was recorded.

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "host/keys/compact_key_script.h"
#include "host/keys/key_script.h"

namespace glimtok::session {

using SessionClock = std::chrono::steady_clock;

// Keys that come at their own times. Behind an interface, so that a host that
// watches nothing (the page) carries none of a recording's reading.
class TimedKeys {
 public:
  virtual ~TimedKeys() = default;
  virtual bool done() const = 0;
  // When the next key is due; nothing once all are typed.
  virtual std::optional<SessionClock::time_point> next_due() const = 0;
  // The next key if it is due at `now`.
  virtual std::optional<host::ScriptKey> take_due(SessionClock::time_point now) = 0;
};

class WatchedRecording final : public TimedKeys {
 public:
  WatchedRecording() = default;
  explicit WatchedRecording(host::CompactKeyScript keys)
      : keys_(std::move(keys)), reader_(keys_.reader()), next_(reader_.next()) {}
  // Keys read where they lie, which outlive it: a long script is never held twice.
  explicit WatchedRecording(host::CompactKeyScript::Reader keys)
      : reader_(keys), next_(reader_.next()) {}
  WatchedRecording(const WatchedRecording&) = delete;
  WatchedRecording& operator=(const WatchedRecording&) = delete;

  // The session's start, from which the first key's wait counts.
  void start(SessionClock::time_point when);
  bool done() const override { return !next_; }
  std::optional<SessionClock::time_point> next_due() const override;
  // The one after is due its wait after this one's due time, so that a key typed late
  // does not put off the rest.
  std::optional<host::ScriptKey> take_due(SessionClock::time_point now) override;

 private:
  static SessionClock::duration wait_of(const std::optional<host::ScriptKey>& key);

  host::CompactKeyScript keys_;
  host::CompactKeyScript::Reader reader_;
  std::optional<host::ScriptKey> next_;
  SessionClock::time_point due_{};
};

// A recording held whole, typed as WatchedRecording types one: for a page, which reads
// no recording too long to hold and so carries none of the compact form's code.
class WatchedKeys final : public TimedKeys {
 public:
  WatchedKeys(std::vector<host::ScriptKey> keys, SessionClock::time_point start);
  bool done() const override { return next_ == keys_.size(); }
  std::optional<SessionClock::time_point> next_due() const override;
  std::optional<host::ScriptKey> take_due(SessionClock::time_point now) override;

 private:
  std::vector<host::ScriptKey> keys_;
  std::size_t next_ = 0;
  SessionClock::time_point due_;
};

// Where the keys the program reads are written (--record, the page's keeping).
class KeyRecorder {
 public:
  virtual ~KeyRecorder() = default;
  // The session's start, from which the first key's wait counts.
  virtual void start(SessionClock::time_point when) = 0;
  // A key that the program has read, pressed at `pressed`.
  virtual void key(const host::ScriptKey& key, SessionClock::time_point pressed) = 0;
};

}  // namespace glimtok::session
