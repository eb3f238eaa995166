#pragma once
// One session of the program, composed by every host: who may type and what
// reaches the keyboard buffer. The host hands it the keys of its platform (the
// person's keys, clicks and taps, a key script, the friend's keys) with where
// each came from; the session adds a recording's keys (--watch) and the
// computer's at its seat, lets one key at a time into the buffer when the
// program waits for it, refuses a letter typed for a seat its source does not
// hold, writes each key the program reads into a recording (--record), and
// tells the host what to say.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/keys/compact_key_script.h"
#include "host/keys/key_script.h"
#include "machine/machine.h"
#include "session/opponent.h"
#include "session/seats.h"
#include "session/told.h"
#include "session/watched_recording.h"
#include "words/said_text.h"

namespace glimtok::session {

// What the session asks of its host, and tells it.
class SessionHost {
 public:
  // What the screen says now, asked whenever the session judges a key.
  virtual std::vector<words::SaidText> texts_on_show() const = 0;
  // A key was refused: the sentence is for whoever typed it (the friend's page for
  // a key of the friend's).
  virtual void refused(const Refusal& refusal, Source source) = 0;
  // The turn that a refusal spoke of is over: what shows it may go.
  virtual void refusal_over() {}
  // What changed on the screen, in a sentence for speech or a live region.
  virtual void tell(const std::string& /*sentence*/) {}
  // A key has entered the keyboard buffer, or Ctrl+Break has been pressed (the first
  // time): in the order that the program meets them, as a page keeps its session.
  virtual void key_let_in(machine::BiosKey /*key*/) {}
  virtual void ctrl_break_pressed() {}

 protected:
  ~SessionHost() = default;
};

// A queue of at most N, kept in place: the keys waiting never outnumber the PC's buffer.
template <typename T, std::size_t N>
class Queue {
 public:
  bool push_back(const T& item) {
    if (size_ == N) return false;
    items_[(head_ + size_) % N] = item;
    ++size_;
    return true;
  }
  const T& front() const { return items_[head_]; }
  void pop_front() {
    head_ = (head_ + 1) % N;
    --size_;
  }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

 private:
  std::array<T, N> items_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

// How a key script is typed.
enum class ScriptPace : std::uint8_t {
  AsRead,   // each key as soon as the program has read the one before, at no cost of time
  AtTimes,  // each after its {Wait N} marks, as a watched recording's
};

class Session {
 public:
  using Clock = SessionClock;

  struct Options {
    // The computer waits 0.6 to 1 s before its key, as a person sees the turn pass; the
    // replay tool's virtual time takes its key at once.
    bool computer_pauses = true;
  };

  Session(machine::Machine& machine, SessionHost& host, Options options);
  Session(machine::Machine& machine, SessionHost& host) : Session(machine, host, Options{}) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The computer at a seat, or none. Chosen during a match, it takes its seat
  // when the next match starts; chosen again alike, it keeps its random numbers.
  void choose_opponent(std::optional<session::OpponentChoice> choice, std::uint64_t seed);
  // The friend's seat: one of them, or both shared with the person here (nothing), which
  // is as with no friend. The computer's seat holds over the friend's.
  void seat_friend(std::optional<Seat> seat);
  // Whether the computer has a seat, or will have one at the next match.
  bool computer_chosen() const { return chosen_opponent_.has_value(); }
  const SeatHolders& holders() const { return holders_; }

  void record_to(std::unique_ptr<KeyRecorder> recorder, Clock::time_point now);
  void watch(host::CompactKeyScript keys, Clock::time_point now);
  // A recording short enough to hold whole (a shared link's).
  void watch(std::vector<host::ScriptKey> keys, Clock::time_point now);
  // While a recording plays, its keys are the only ones; once it is all typed,
  // the keys are everyone's again.
  bool watching() const { return playback_ && !playback_->done(); }

  // A key from a source, held until the program waits for a key; beyond the 15
  // that the PC's buffer holds, keys are dropped as it drops them.
  void type(machine::BiosKey key, Source source, Clock::time_point now);
  // A key script typed for the person here, a key at a time as the program reads them.
  void type_script(const std::vector<host::ScriptKey>& keys);
  // A key script typed for the person here from where it lies, a key at a time, so that
  // one of 64 MiB is never held twice. While no seat is held, it types ahead as a person
  // does, into the buffer (as read: a key as soon as the one before is read; at times:
  // each when its time comes, as far as the buffer takes them); once the computer or the
  // friend holds a seat, its keys wait for the program's key read and the computer's
  // move comes first. Its Ctrl+Break is pressed as soon as the key before it is read, or
  // at its time. (Behind TimedKeys, so that the page carries none of a script's reading.)
  void type_script(std::unique_ptr<TimedKeys> keys, ScriptPace pace, Clock::time_point now);
  void forget_script();
  // Ctrl+Break, from any source and any thread.
  void press_ctrl_break(Clock::time_point now);
  // The recording's keys whose time has come, as far as the buffer takes them.
  void take_due_keys(Clock::time_point now);

  // The program waits for a key: the computer plans its move on its turn.
  void key_wanted(Clock::time_point now);
  // Lets the next key that may reach the program into the buffer; a refused one is
  // told and dropped. Whether the buffer holds a key (or Ctrl+Break waits).
  bool offer(Clock::time_point now);
  // When something comes without an event: a recording's next key (while there is
  // room for it), the computer's key.
  std::optional<Clock::time_point> next_due() const;
  // The program has read a key (or the second half of one without a character): where
  // the key came from, nothing for that second half.
  std::optional<Source> key_read();
  // The recording is complete.
  void end_recording();

  // The screen was shown: what changed since it was last told goes to the listener,
  // a move once it is whole. From the first, what changed is also told each time the
  // program waits for a key, where every move is whole: keys typed faster than the
  // pictures are shown are each told, in order. A host that shows nothing to a
  // listener (the replay tool without a record) is spared the telling.
  void shown();
  // The whole screen was read out: what follows is told from it.
  void read_out();

 private:
  struct Pending {
    machine::BiosKey key;
    Source source;
    Clock::time_point pressed;
  };

  bool room_for_one_more() const;
  void press_script_ctrl_breaks();
  // No seat is held, nor will the computer's be: a script types ahead then.
  bool seats_free() const { return holders_ == SeatHolders{} && !chosen_opponent_; }
  bool typing_as_read() const;
  // The streamed script's next key, its Ctrl+Breaks before it pressed on the way.
  std::optional<host::ScriptKey> next_streamed_key();
  // After a read that left the buffer empty: the streamed script's next key, typed
  // ahead or held for the next wait.
  void type_ahead();
  std::optional<Refusal> judge(const Pending& key) const;
  std::optional<Pending> next_pending(Clock::time_point now);
  void let_in(const Pending& key);
  void take_chosen_opponent();
  void update_holders();
  std::vector<std::string> texts_on_show() const;
  void tell(std::vector<words::SaidText> now);
  void start_watching(std::unique_ptr<TimedKeys> keys);

  machine::Machine& machine_;
  SessionHost& host_;
  Options options_;

  std::optional<session::Opponent> chosen_opponent_;
  std::optional<session::Opponent> opponent_;
  bool in_match_ = false;
  std::optional<Seat> friend_seat_;
  SeatHolders holders_;
  std::optional<session::Opponent::PlannedKey> planned_;
  // The seat whose turn a refusal spoke of, while it lasts.
  std::optional<Seat> refused_on_;

  Queue<Pending, machine::KeyBuffer::kCapacity> waiting_;
  std::vector<host::ScriptKey> script_;
  std::size_t script_next_ = 0;
  // A script typed from where it lies, and (as read) its key held for the next wait.
  std::unique_ptr<TimedKeys> script_keys_;
  ScriptPace script_pace_ = ScriptPace::AsRead;
  std::optional<host::ScriptKey> held_;
  // The keys let into the buffer, with when each came, so that a read tells the
  // recorder which key it took.
  struct LetIn {
    machine::BiosKey key;
    Source source;
    Clock::time_point pressed;
  };
  Queue<LetIn, machine::KeyBuffer::kCapacity> let_in_;
  std::unique_ptr<KeyRecorder> recorder_;
  std::unique_ptr<TimedKeys> playback_;
  MovesTold told_;
  bool telling_ = false;
  // When Ctrl+Break was first pressed, in ticks of Clock; 0 for not yet.
  std::atomic<Clock::rep> break_pressed_{0};
};

}  // namespace glimtok::session
