#pragma once
// Recorded sessions in files: --record writes each key as the program reads
// it, a key a line, with the time since the key before as a {Wait N} mark;
// --watch reads one, which the session types again at that pace. The
// recording is a key script, so glimtok-replay plays it too.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host/keys/compact_key_script.h"
#include "host/keys/key_script.h"
#include "session/watched_recording.h"

namespace glimtok::sdl {

using session::SessionClock;

class SessionRecorder final : public session::KeyRecorder {
 public:
  // Creates the file, which must not exist yet (nor be a symbolic link);
  // nothing, with the reason in `error`.
  static std::unique_ptr<SessionRecorder> create(const std::filesystem::path& path,
                                                 std::string& error);
  // Writes to a descriptor already open, which it then owns; `path` names it in messages.
  SessionRecorder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;
  ~SessionRecorder() override;

  // The session's start, from which the first key's wait counts.
  void start(SessionClock::time_point when) override { last_ = when; }
  // A key that the program has read, pressed at `pressed`; written at once, so
  // that nothing typed before is lost if the game is killed. A code that no
  // script can type (a character beyond ASCII) is left out, and its time goes
  // to the next key. The first failed write says so on standard error and
  // ends the recording.
  void key(const host::ScriptKey& key, SessionClock::time_point pressed) override;

 private:
  int fd_;
  std::filesystem::path path_;
  SessionClock::time_point last_{};
  bool failed_ = false;
  // The bytes of the whole lines written: where a failed write cuts the file.
  std::uint64_t kept_ = 0;
};

// The recording in the file, or one line that says what is wrong with it
// ("cannot read the key script FILE: ...", "cannot watch FILE: line L, column C: ...").
// A terminal is refused: what is typed there would be lost to the game. While
// the read waits (a pipe with no writer yet), `stop_fd` (when not -1) becoming
// readable ends it, with an empty line.
std::variant<host::CompactKeyScript, std::string> load_recording(const std::filesystem::path& path,
                                                                 int stop_fd = -1);

}  // namespace glimtok::sdl
