// The session's keys: one at a time into the buffer as the program waits, a
// watched recording's kept through a full buffer, the person's dropped beyond
// it as on the PC; the computer's move after its pause, with a letter typed in
// it refused and told, and only the keys read recorded; every move told, also
// when several keys are read between two pictures.

#include "session/session.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/keys/compact_key_script.h"
#include "host/keys/key_script.h"
#include "machine/bios_keys.h"
#include "support/recording_host.h"
#include "support/replay_run.h"

namespace glimtok::session {
namespace {

using Clock = Session::Clock;
using std::chrono::milliseconds;

const Clock::time_point kStart = Clock::time_point(std::chrono::hours(5));

host::ScriptKey typed(char c) {
  return {machine::character_key(static_cast<std::uint8_t>(c))};
}

host::CompactKeyScript script_of(const std::string& text) {
  return host::CompactKeyScript(
      std::get<std::vector<host::ScriptKey>>(host::parse_key_script(text)));
}

// The host: the screen as the program left it after the keys of `screen`, and what
// the session told it.
struct Host final : SessionHost {
  explicit Host(std::string keys = "") : screen(std::move(keys)) {}
  std::vector<words::SaidText> texts_on_show() const override {
    return testing::RunScript(screen).final_screen.said;
  }
  void refused(const Refusal& refusal, Source source) override {
    sentences.emplace_back(refusal.sentence);
    sources.push_back(source);
  }
  void refusal_over() override { ++overs; }

  std::string screen;
  std::vector<std::string> sentences;
  std::vector<Source> sources;
  int overs = 0;
};

// Reads every key that the session lets in, as the program would, at `now`.
std::string read_all(Session& session, machine::Machine& machine, Clock::time_point now) {
  std::string characters;
  while (session.offer(now)) {
    characters += static_cast<char>(machine.keyboard.pop()->character);
    session.key_read();
  }
  return characters;
}

// Seventeen letters due at once, two more than the buffer holds.
const std::string kSeventeen = "abcdefghijklmnopq";

TEST(Session, AWatchedRecordingsKeysWaitForRoomAndNoneIsLost) {
  testing::RecordingHost host;
  Host screen;
  Session session(host.machine, screen);
  session.watch(script_of(kSeventeen), kStart);
  session.take_due_keys(kStart);
  // Due, but no room: nothing to wake for until a read.
  EXPECT_EQ(session.next_due(), std::nullopt);
  ASSERT_TRUE(session.offer(kStart));
  ASSERT_EQ(host.machine.keyboard.pop()->character, 'a');
  session.key_read();
  EXPECT_EQ(session.next_due(), kStart);
  EXPECT_EQ(read_all(session, host.machine, kStart), kSeventeen.substr(1));
  EXPECT_FALSE(session.watching());
}

TEST(Session, ThePlayersKeysBeyondAFullBufferAreDroppedAsOnThePC) {
  testing::RecordingHost host;
  Host screen;
  Session session(host.machine, screen);
  for (char letter : kSeventeen) session.type(typed(letter).key, Source::Keyboard, kStart);
  EXPECT_EQ(read_all(session, host.machine, kStart), kSeventeen.substr(0, 15));
}

TEST(Session, LetsOneKeyAtATimeIntoTheBuffer) {
  testing::RecordingHost host;
  Host screen;
  Session session(host.machine, screen);
  for (char letter : std::string("1ad")) session.type(typed(letter).key, Source::Keyboard, kStart);
  ASSERT_TRUE(session.offer(kStart));
  EXPECT_EQ(host.machine.keyboard.size(), 1u);
}

TEST(Session, WhileARecordingPlaysTheKeysOfOthersGoNowhere) {
  testing::RecordingHost host;
  Host screen;
  Session session(host.machine, screen);
  session.watch(script_of("{Wait 100}1"), kStart);
  session.type(typed('x').key, Source::Keyboard, kStart);
  session.type(typed('x').key, Source::Peer, kStart);
  EXPECT_FALSE(session.offer(kStart + milliseconds(99)));
  EXPECT_EQ(read_all(session, host.machine, kStart + milliseconds(100)), "1");
}

struct Keys final : KeyRecorder {
  void start(SessionClock::time_point when) override { started = when; }
  void key(const host::ScriptKey& key, SessionClock::time_point pressed) override {
    text += static_cast<char>(key.key.character);
    times.push_back(pressed);
  }
  SessionClock::time_point started{};
  std::string text;
  std::vector<SessionClock::time_point> times;
};

// Ctrl+Break empties the buffer of a key let in and not yet read: the key read after
// it is the one recorded.
TEST(Session, AKeyThatCtrlBreakTookFromTheBufferIsNeverRecorded) {
  testing::RecordingHost host;
  Host screen;
  Session session(host.machine, screen);
  auto recorded = std::make_unique<Keys>();
  Keys& keys = *recorded;
  session.record_to(std::move(recorded), kStart);
  session.type(typed('a').key, Source::Keyboard, kStart);
  ASSERT_TRUE(session.offer(kStart));
  host.machine.keyboard.clear();
  session.type(typed('b').key, Source::Keyboard, kStart);
  EXPECT_EQ(read_all(session, host.machine, kStart), "b");
  EXPECT_EQ(keys.text, "b");
}

// c, then o 75 ms later, on Player Two's turn with the computer at seat two.
TEST(Session, ALetterInTheComputersPauseIsRefusedAndToldAndTheComputerMoves) {
  testing::RecordingHost host;
  Host told("1c");
  Session session(host.machine, told);
  session.choose_opponent(session::OpponentChoice{Seat::Two, session::Level::Perfect}, 1);
  auto recorded = std::make_unique<Keys>();
  Keys& keys = *recorded;
  session.record_to(std::move(recorded), kStart);

  session.key_wanted(kStart);
  const auto due = session.next_due();
  ASSERT_TRUE(due);
  EXPECT_GE(*due - kStart, milliseconds(600));
  EXPECT_LE(*due - kStart, milliseconds(1000));
  session.type(typed('o').key, Source::Keyboard, kStart + milliseconds(75));
  EXPECT_FALSE(session.offer(kStart + milliseconds(75)));
  EXPECT_TRUE(host.machine.keyboard.empty());
  ASSERT_EQ(told.sentences.size(), 1u);
  EXPECT_EQ(told.sentences[0], "It is the computer's turn: the computer plays Player Two.");
  EXPECT_EQ(told.sources[0], Source::Keyboard);

  // Its move comes at its time, and the recording holds it with that time alone.
  EXPECT_FALSE(session.offer(*due - milliseconds(1)));
  ASSERT_TRUE(session.offer(*due));
  const char letter = static_cast<char>(host.machine.keyboard.pop()->character);
  EXPECT_GE(letter, 'a');
  EXPECT_LE(letter, 'o');
  EXPECT_NE(letter, 'o') << "the refused key went in";
  // Its key is no key of the person's, which the window's speech must know.
  EXPECT_EQ(session.key_read(), Source::Computer);
  EXPECT_EQ(keys.text, std::string(1, letter));
  EXPECT_EQ(keys.times, std::vector{*due});

  // Player One's turn again: what the refusal said is over.
  told.screen = "1c" + std::string(1, letter);
  session.key_wanted(*due);
  EXPECT_EQ(told.overs, 1);
  EXPECT_EQ(session.next_due(), std::nullopt) << "the computer plans on its own turn only";
}

TEST(Session, AKeyThatNamesNoCircleInTheComputersPauseIsReadAndItsMoveIsPlannedAfresh) {
  testing::RecordingHost host;
  Host told("1c");
  Session session(host.machine, told);
  session.choose_opponent(session::OpponentChoice{Seat::Two, session::Level::Perfect}, 1);
  session.key_wanted(kStart);
  session.type(typed('5').key, Source::Keyboard, kStart + milliseconds(75));
  ASSERT_TRUE(session.offer(kStart + milliseconds(75)));
  EXPECT_EQ(host.machine.keyboard.pop()->character, '5');
  EXPECT_EQ(session.key_read(), Source::Keyboard);
  EXPECT_EQ(session.next_due(), std::nullopt);
  EXPECT_TRUE(told.sentences.empty());
}

TEST(Session, AChoiceMadeDuringAMatchTakesItsSeatAtTheNextMatch) {
  testing::RecordingHost host;
  Host screen("1");
  Session session(host.machine, screen);
  session.key_wanted(kStart);
  session.choose_opponent(session::OpponentChoice{Seat::One, session::Level::Perfect}, 1);
  EXPECT_EQ(session.holders()[Seat::One], Holder::Anyone);
  session.key_wanted(kStart);
  EXPECT_EQ(session.next_due(), std::nullopt) << "the computer moved in a match for two";
  screen.screen = "";
  session.key_wanted(kStart);
  EXPECT_EQ(session.holders()[Seat::One], Holder::Computer);
  screen.screen = "1x1";  // a new match: the computer opens
  session.key_wanted(kStart);
  EXPECT_TRUE(session.next_due());
}

TEST(Session, TheFriendsSeatGivesTheOtherToThisKeyboardAndTheComputersHolds) {
  testing::RecordingHost host;
  Host screen;
  Session session(host.machine, screen);
  session.seat_friend(Seat::Two);
  EXPECT_EQ(session.holders()[Seat::One], Holder::ThisKeyboard);
  EXPECT_EQ(session.holders()[Seat::Two], Holder::Peer);
  session.choose_opponent(session::OpponentChoice{Seat::Two, session::Level::Casual}, 1);
  EXPECT_EQ(session.holders()[Seat::Two], Holder::Computer);
  session.seat_friend(std::nullopt);
  session.choose_opponent(std::nullopt, 1);
  EXPECT_EQ(session.holders(), SeatHolders{});
}

TEST(Session, AScriptsKeysComeAsTheProgramReadsThemAndItsCtrlBreakAtOnce) {
  testing::RecordingHost host;
  Host screen;
  Session session(host.machine, screen);
  session.type_script(
      std::get<std::vector<host::ScriptKey>>(host::parse_key_script("1{CtrlBreak}a")));
  EXPECT_FALSE(host.machine.ctrl_break);
  ASSERT_TRUE(session.offer(kStart));
  EXPECT_FALSE(host.machine.ctrl_break) << "pressed before the key before it was read";
  EXPECT_EQ(host.machine.keyboard.pop()->character, '1');
  session.key_read();
  // The key before it is read: Ctrl+Break is pressed for the program to meet next.
  EXPECT_TRUE(host.machine.ctrl_break);
}

// A host that shows its screens to a listener, and what it was told.
struct Listener final : SessionHost {
  std::vector<words::SaidText> texts_on_show() const override {
    return testing::RunScript(screen).final_screen.said;
  }
  void refused(const Refusal& /*refusal*/, Source /*source*/) override {}
  void tell(const std::string& sentence) override { told.push_back(sentence); }

  std::string screen;
  std::vector<std::string> told;
};

// 1 and d read between two pictures, as keys typed in one frame are: the move is told
// whole at the key wait after it, where the picture alone would tell only whose turn it is.
TEST(Session, KeysReadBetweenTwoPicturesAreEachToldAtTheNextKeyWait) {
  testing::RecordingHost host;
  Listener listener;
  Session session(host.machine, listener);
  session.key_wanted(kStart);
  EXPECT_TRUE(listener.told.empty()) << "told before the host showed anything";
  session.shown();
  ASSERT_EQ(listener.told.size(), 1u);
  EXPECT_TRUE(listener.told[0].starts_with("Glim-Tok")) << listener.told[0];
  for (const char* screen : {"1", "1d"}) {
    listener.screen = screen;
    session.key_wanted(kStart);
  }
  session.shown();
  ASSERT_EQ(listener.told.size(), 3u);
  EXPECT_TRUE(listener.told[1].starts_with("Two Player Mode")) << listener.told[1];
  EXPECT_EQ(listener.told[2], "Player One shades D to H. Player Two.");
}

// A link watched on a page where the computer holds Player Two: the recording's letters
// for that seat are typed as recorded, and the computer plans nothing while it plays.
TEST(Session, AWatchedRecordingTypesEverySeatsLettersWhateverTheSeats) {
  testing::RecordingHost host;
  Host screen("1c");
  Session session(host.machine, screen);
  session.choose_opponent(session::OpponentChoice{Seat::Two, session::Level::Perfect}, 1);
  session.key_wanted(kStart);
  ASSERT_TRUE(session.next_due()) << "the computer planned no move";
  std::vector<host::ScriptKey> keys = {typed('o')};
  keys[0].wait_ms = 2000;
  session.watch(keys, kStart);
  session.key_wanted(kStart);
  EXPECT_EQ(session.next_due(), kStart + milliseconds(2000)) << "the computer's key is due";
  session.type(typed('n').key, Source::Keyboard, kStart);
  EXPECT_EQ(read_all(session, host.machine, kStart + milliseconds(2000)), "o");
  EXPECT_TRUE(screen.sentences.empty()) << screen.sentences.front();
}

// Both forms of a recording, the compact one (--watch) and the one held whole (a link's).
std::unique_ptr<TimedKeys> compact(const std::vector<host::ScriptKey>& keys) {
  auto playback = std::make_unique<WatchedRecording>(keys);
  playback->start(kStart);
  return playback;
}
std::unique_ptr<TimedKeys> whole(const std::vector<host::ScriptKey>& keys) {
  return std::make_unique<WatchedKeys>(keys, kStart);
}

// A script read from where it lies, as the replay tool types it.
TEST(Session, AStreamedScriptTypesEachKeyAsTheOneBeforeIsReadAndTheOneAfterCtrlBreakToo) {
  testing::RecordingHost host;
  Host screen;
  Session session(host.machine, screen);
  session.type_script(compact(script_of("1{CtrlBreak}ab").keys()), ScriptPace::AsRead, kStart);
  // Typed ahead, before the program waits: a read finds it in the buffer.
  ASSERT_EQ(host.machine.keyboard.size(), 1u);
  EXPECT_EQ(host.machine.keyboard.pop()->character, '1');
  EXPECT_EQ(session.key_read(), Source::Script);
  EXPECT_TRUE(host.machine.ctrl_break);
  ASSERT_EQ(host.machine.keyboard.size(), 1u);
  EXPECT_EQ(host.machine.keyboard.pop()->character, 'a');
  // The program meets Ctrl+Break, which empties the buffer of that key; its wait then
  // takes the next one.
  host.machine.ctrl_break = false;
  EXPECT_EQ(read_all(session, host.machine, kStart), "b");
  EXPECT_FALSE(session.offer(kStart));
}

// With the computer at seat two on its turn (no pause, as in virtual time), the
// script's key waits for the wait, and the computer's move comes first.
TEST(Session, AStreamedScriptsKeyWaitsForTheComputersMove) {
  testing::RecordingHost host;
  Host told("1c");
  Session session(host.machine, told, {.computer_pauses = false});
  session.choose_opponent(session::OpponentChoice{Seat::Two, session::Level::Perfect}, 1);
  session.type_script(compact(script_of("{CtrlBreak}d").keys()), ScriptPace::AsRead, kStart);
  EXPECT_TRUE(host.machine.keyboard.empty());
  EXPECT_TRUE(host.machine.ctrl_break) << "a Ctrl+Break is pressed at once all the same";
  host.machine.ctrl_break = false;
  session.key_wanted(kStart);
  ASSERT_TRUE(session.offer(kStart));
  EXPECT_EQ(host.machine.keyboard.pop()->character, 'h');
  EXPECT_EQ(session.key_read(), Source::Computer);
  EXPECT_TRUE(host.machine.keyboard.empty());
  told.screen = "1ch";
  session.key_wanted(kStart);
  EXPECT_EQ(read_all(session, host.machine, kStart), "d");
  EXPECT_TRUE(told.sentences.empty());
}

// At its times, the script's keys go into the buffer as they come, as far as it takes
// them, and the next one's time is the session's next wake.
TEST(Session, AScriptAtItsTimesTypesItsKeysIntoTheBufferAsTheyCome) {
  testing::RecordingHost host;
  Host screen;
  Session session(host.machine, screen);
  session.type_script(compact(script_of("{Wait 100}3{Wait 50}a{Wait 0}b").keys()),
                      ScriptPace::AtTimes, kStart);
  EXPECT_TRUE(host.machine.keyboard.empty());
  EXPECT_EQ(session.next_due(), kStart + milliseconds(100));
  session.take_due_keys(kStart + milliseconds(160));
  ASSERT_EQ(host.machine.keyboard.size(), 3u);
  EXPECT_EQ(session.next_due(), std::nullopt);
  std::string read;
  while (const auto key = host.machine.keyboard.pop()) {
    read += static_cast<char>(key->character);
    EXPECT_EQ(session.key_read(), Source::Script);
  }
  EXPECT_EQ(read, "3ab");
}

TEST(WatchedRecording, TypesEachKeyAtItsTimeFromTheOneBeforesDueTime) {
  std::vector<host::ScriptKey> keys = {typed('1'), typed('a'), typed('d')};
  keys[0].wait_ms = 1000;
  keys[1].wait_ms = 300;
  keys[2].wait_ms = 0;
  for (const auto form : {&compact, &whole}) {
    const std::unique_ptr<TimedKeys> playback = form(keys);
    EXPECT_EQ(playback->next_due(), kStart + milliseconds(1000));
    EXPECT_FALSE(playback->take_due(kStart + milliseconds(999)));
    EXPECT_EQ(playback->take_due(kStart + milliseconds(1000)), keys[0]);
    // Taken late, the next is still due 300 ms after the first one's time.
    EXPECT_EQ(playback->next_due(), kStart + milliseconds(1300));
    EXPECT_EQ(playback->take_due(kStart + milliseconds(2000)), keys[1]);
    EXPECT_EQ(playback->take_due(kStart + milliseconds(2000)), keys[2]);
    EXPECT_TRUE(playback->done());
    EXPECT_FALSE(playback->next_due());
    EXPECT_FALSE(playback->take_due(kStart + milliseconds(9000)));
  }
  EXPECT_TRUE(whole({})->done());
}

TEST(WatchedRecording, WaitsPastTheClocksEndAreAllDueAtItsLastMoment) {
  std::vector<host::ScriptKey> keys(3000, typed('a'));
  for (host::ScriptKey& key : keys) key.wait_ms = std::numeric_limits<std::uint32_t>::max();
  for (const auto form : {&compact, &whole}) {
    const std::unique_ptr<TimedKeys> playback = form(keys);
    Clock::time_point last = kStart;
    std::size_t taken = 0;
    while (const auto due = playback->next_due()) {
      EXPECT_GE(*due, last);
      last = *due;
      ASSERT_TRUE(playback->take_due(*due));
      ++taken;
    }
    EXPECT_EQ(taken, keys.size());
    EXPECT_EQ(last, Clock::time_point::max());
  }
}

}  // namespace
}  // namespace glimtok::session
