#include "session/session.h"

#include <algorithm>
#include <utility>

#include "machine/bios_keys.h"
#include "words/words_of.h"

namespace glimtok::session {

Session::Session(machine::Machine& machine, SessionHost& host, Options options)
    : machine_(machine), host_(host), options_(options) {}

std::vector<std::string> Session::texts_on_show() const {
  return words::words_of(host_.texts_on_show());
}

void Session::choose_opponent(std::optional<session::OpponentChoice> choice, std::uint64_t seed) {
  chosen_opponent_.reset();
  if (choice) chosen_opponent_.emplace(*choice, seed);
  // Outside a match it holds at once, so that the page shows the seats it gives.
  if (!in_match_) take_chosen_opponent();
}

void Session::take_chosen_opponent() {
  // The same choice again keeps the computer's own random numbers going from match to match.
  if (!chosen_opponent_) {
    opponent_.reset();
  } else if (!opponent_ || opponent_->choice() != chosen_opponent_->choice()) {
    opponent_ = chosen_opponent_;
  }
  update_holders();
}

void Session::seat_friend(std::optional<Seat> seat) {
  friend_seat_ = seat;
  update_holders();
}

void Session::update_holders() {
  holders_ = {};
  if (friend_seat_) {
    holders_[*friend_seat_] = Holder::Peer;
    holders_[*friend_seat_ == Seat::One ? Seat::Two : Seat::One] = Holder::ThisKeyboard;
  }
  if (opponent_) holders_[opponent_->choice().seat] = Holder::Computer;
}

void Session::record_to(std::unique_ptr<KeyRecorder> recorder, Clock::time_point now) {
  recorder_ = std::move(recorder);
  recorder_->start(now);
}

void Session::watch(host::CompactKeyScript keys, Clock::time_point now) {
  auto recording = std::make_unique<WatchedRecording>(std::move(keys));
  recording->start(now);
  start_watching(std::move(recording));
}

void Session::watch(std::vector<host::ScriptKey> keys, Clock::time_point now) {
  start_watching(std::make_unique<WatchedKeys>(std::move(keys), now));
}

void Session::start_watching(std::unique_ptr<TimedKeys> keys) {
  playback_ = std::move(keys);
  // The computer's move planned before gives way to the recording's.
  planned_.reset();
}

bool Session::room_for_one_more() const {
  return machine_.keyboard.size() + waiting_.size() < machine::KeyBuffer::kCapacity;
}

void Session::type(machine::BiosKey key, Source source, Clock::time_point now) {
  if (watching() && source != Source::Recording) return;
  if (room_for_one_more()) waiting_.push_back({key, source, now});
}

void Session::type_script(const std::vector<host::ScriptKey>& keys) {
  // All typed, the script was released (forget_script): these start it afresh.
  script_.insert(script_.end(), keys.begin(), keys.end());
  press_script_ctrl_breaks();
}

void Session::type_script(std::unique_ptr<TimedKeys> keys, ScriptPace pace, Clock::time_point now) {
  script_keys_ = std::move(keys);
  script_pace_ = pace;
  held_.reset();
  if (pace == ScriptPace::AtTimes) {
    take_due_keys(now);
  } else {
    type_ahead();
  }
}

bool Session::typing_as_read() const {
  return script_keys_ && script_pace_ == ScriptPace::AsRead;
}

std::optional<host::ScriptKey> Session::next_streamed_key() {
  if (held_) return std::exchange(held_, std::nullopt);
  while (typing_as_read()) {
    // Its times are no part of it: each key is due as soon as it is asked for.
    const std::optional<host::ScriptKey> key = script_keys_->take_due(Clock::time_point::max());
    if (!key) {
      script_keys_.reset();
      break;
    }
    if (!key->ctrl_break) return key;
    if (!machine_.ctrl_break) host_.ctrl_break_pressed();
    machine_.ctrl_break = true;
  }
  return std::nullopt;
}

void Session::type_ahead() {
  if (!typing_as_read() && !held_) return;
  // Whoever holds a seat moves first: the key waits for the program's wait.
  held_ = next_streamed_key();
  // Typed as read, a script takes no time: its keys carry none.
  if (held_ && seats_free()) let_in({std::exchange(held_, std::nullopt)->key, Source::Script, {}});
}

void Session::forget_script() {
  // Released, not just emptied: a long script's keys would hold the heap for good.
  std::vector<host::ScriptKey>().swap(script_);
  script_next_ = 0;
}

void Session::press_script_ctrl_breaks() {
  // A script's Ctrl+Break is pressed as soon as the key before it is read (or
  // at once, first in the script), so that the program meets it at its next key
  // read or text-screen write.
  while (script_next_ < script_.size() && script_[script_next_].ctrl_break) {
    ++script_next_;
    if (!machine_.ctrl_break) host_.ctrl_break_pressed();
    machine_.ctrl_break = true;
  }
  if (script_next_ == script_.size()) forget_script();
}

void Session::press_ctrl_break(Clock::time_point now) {
  Clock::rep none = 0;
  break_pressed_.compare_exchange_strong(none, now.time_since_epoch().count());
  if (!machine_.ctrl_break) host_.ctrl_break_pressed();
  machine_.ctrl_break = true;
}

void Session::take_due_keys(Clock::time_point now) {
  while (playback_ && room_for_one_more()) {
    const auto key = playback_->take_due(now);
    if (!key) break;
    if (key->ctrl_break) {
      press_ctrl_break(now);
    } else {
      type(key->key, Source::Recording, now);
    }
  }
  while (script_keys_ && script_pace_ == ScriptPace::AtTimes && room_for_one_more()) {
    const auto key = script_keys_->take_due(now);
    if (!key) break;
    if (key->ctrl_break) {
      press_ctrl_break(now);
    } else if (seats_free()) {
      // Into the buffer as it is typed, as on the PC.
      let_in({key->key, Source::Script, now});
    } else {
      type(key->key, Source::Script, now);
    }
  }
}

void Session::key_wanted(Clock::time_point now) {
  std::vector<words::SaidText> said = host_.texts_on_show();
  const std::vector<std::string> texts = words::words_of(said);
  if (telling_) tell(std::move(said));
  const session::MatchView match = session::read_match(texts);
  // A choice made during a match waits for the next one, and one made before a
  // match holds from its first key read on.
  const bool match_starts = match.in_match && !in_match_;
  in_match_ = match.in_match;
  if (!match.in_match || match_starts) take_chosen_opponent();
  if (refused_on_ && match.to_move != refused_on_) {
    refused_on_.reset();
    host_.refusal_over();
  }
  planned_.reset();
  // A recording holds the computer's keys.
  if (!opponent_ || watching()) return;
  if (const auto letter = opponent_->move(texts)) {
    planned_ = session::Opponent::PlannedKey{
        *letter, options_.computer_pauses ? now + opponent_->pause() : now};
  }
}

std::optional<Session::Pending> Session::next_pending(Clock::time_point now) {
  // The computer's move, once due, comes before the script's next key: with no pause
  // (the replay's virtual time) it is due as the program begins to wait.
  if (planned_ && now >= planned_->due) {
    const Pending key{machine::character_key(static_cast<std::uint8_t>(planned_->letter)),
                      Source::Computer, planned_->due};
    planned_.reset();
    return key;
  }
  if (!waiting_.empty()) {
    const Pending key = waiting_.front();
    waiting_.pop_front();
    return key;
  }
  if (const auto key = next_streamed_key()) return Pending{key->key, Source::Script, now};
  if (script_next_ < script_.size()) {
    const host::ScriptKey key = script_[script_next_++];
    if (script_next_ == script_.size()) forget_script();
    return Pending{key.key, Source::Script, now};
  }
  return std::nullopt;
}

std::optional<Refusal> Session::judge(const Pending& key) const {
  // Only a circle's letter, on a turn that someone holds, is judged: the texts on show
  // cost a long script's run dearly.
  if (holders_ == SeatHolders{} || !named_circle(key.key)) return std::nullopt;
  return refusal(key.key, key.source, holders_, texts_on_show());
}

bool Session::offer(Clock::time_point now) {
  // Every key let in has been read by the time the program waits, or Ctrl+Break has
  // emptied the buffer of it: none is left to tell a read about.
  if (machine_.keyboard.empty()) let_in_ = {};
  take_due_keys(now);
  while (machine_.keyboard.empty() && !machine_.ctrl_break) {
    const std::optional<Pending> key = next_pending(now);
    if (!key) break;
    const std::optional<Refusal> refused = judge(*key);
    if (!refused) {
      let_in(*key);
      break;
    }
    refused_on_ = refused->seat;
    host_.refused(*refused, key->source);
  }
  return !machine_.keyboard.empty() || machine_.ctrl_break;
}

void Session::let_in(const Pending& key) {
  if (!machine_.keyboard.push(key.key)) return;
  let_in_.push_back({key.key, key.source, key.pressed});
  host_.key_let_in(key.key);
}

std::optional<Session::Clock::time_point> Session::next_due() const {
  std::optional<Clock::time_point> due;
  if (planned_) due = planned_->due;
  // A full buffer takes the recording's (or the script's) next key only after a read.
  if (!room_for_one_more()) return due;
  const TimedKeys* paced = script_pace_ == ScriptPace::AtTimes ? script_keys_.get() : nullptr;
  for (const TimedKeys* keys : {static_cast<const TimedKeys*>(playback_.get()), paced}) {
    if (keys == nullptr) continue;
    if (const auto next = keys->next_due()) due = due ? std::min(*due, *next) : *next;
  }
  return due;
}

std::optional<Source> Session::key_read() {
  press_script_ctrl_breaks();
  std::optional<Source> source;
  // Only a read that took a key from the buffer, not the second read of a key
  // without a character.
  if (machine_.keyboard.size() < let_in_.size()) {
    // A key read: the computer's next move is planned afresh at the next wait.
    planned_.reset();
    const LetIn read = let_in_.front();
    let_in_.pop_front();
    if (recorder_) recorder_->key({read.key}, read.pressed);
    source = read.source;
  }
  // A streamed script's next key is typed as soon as the buffer is empty.
  if (machine_.keyboard.empty()) type_ahead();
  return source;
}

void Session::end_recording() {
  if (!recorder_) return;
  // Ctrl+Break goes into the recording only if the program took it: a press
  // that the program never saw would end the replay where the session went on.
  const Clock::rep pressed = break_pressed_;
  if (pressed != 0 && !machine_.ctrl_break) {
    recorder_->key({{}, true}, Clock::time_point(Clock::duration(pressed)));
  }
  recorder_.reset();
}

void Session::shown() {
  telling_ = true;
  tell(host_.texts_on_show());
}

void Session::read_out() {
  telling_ = true;
  told_.read_out(host_.texts_on_show());
}

void Session::tell(std::vector<words::SaidText> now) {
  const std::string sentence = told_.tell(std::move(now));
  if (!sentence.empty()) host_.tell(sentence);
}

}  // namespace glimtok::session
