#pragma once
// The keys of a window session: typed into the keyboard buffer by the player,
// or at its own pace by a recording watched (--watch), while the player's go
// nowhere; and each key the program reads written into a recording (--record),
// with when it was pressed.

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "host/common/key_script.h"
#include "host/common/program_clock.h"
#include "host/sdl/session_recording.h"
#include "machine/machine.h"

namespace glimtok::sdl {

class SessionKeys {
 public:
  using Clock = host::ProgramClock::Clock;

  explicit SessionKeys(machine::Machine& machine) : machine_(machine) {}

  void record_to(std::unique_ptr<SessionRecorder> recorder, Clock::time_point now);
  void watch(host::CompactKeyScript keys, Clock::time_point now);
  // While a recording plays, the keys it types are the only ones; once it is
  // all typed, the keys are the player's again.
  bool watching() const { return playback_ && !playback_->done(); }

  // A key into the buffer; a full buffer drops it, as the PC's does.
  void type(machine::BiosKey key, Clock::time_point now);
  // Ctrl+Break, from any thread.
  void press_ctrl_break(Clock::time_point now);
  // The recording's keys whose time has come, as far as the buffer takes them.
  void type_due_keys(Clock::time_point now);
  // When the recording's next key is due, while the buffer has room for it.
  std::optional<Clock::time_point> next_due() const;
  // The program has read a key (or the second half of one without a character).
  void key_read();
  // The recording is complete.
  void end_recording();

 private:
  bool buffer_has_room() const { return machine_.keyboard.size() < machine::KeyBuffer::kCapacity; }

  machine::Machine& machine_;
  // The keys in the buffer, with when each came, so that a read can tell the
  // recorder which key it took.
  struct TypedKey {
    machine::BiosKey key;
    Clock::time_point pressed;
  };
  std::deque<TypedKey> typed_;
  std::unique_ptr<SessionRecorder> recorder_;
  std::optional<SessionPlayback> playback_;
  // When Ctrl+Break was first pressed, in ticks of Clock; 0 for not yet.
  std::atomic<Clock::rep> break_pressed_{0};
};

}  // namespace glimtok::sdl
