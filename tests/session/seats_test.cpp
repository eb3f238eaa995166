// Who may move on the screens the program draws: a letter for a seat its
// source does not hold is refused with the sentence for the one who typed it;
// every key that names no circle, and every key outside a match, goes through.

#include "session/seats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/bios_keys.h"
#include "session/opponent.h"
#include "support/replay_run.h"
#include "words/words_of.h"

namespace glimtok::session {
namespace {

// The texts on show where the program waits for the key after the script; for
// a script that ends a match (marked by a trailing '.'), at the start of its last
// delay, the pause with the end texts on show.
std::vector<std::string> texts_on(std::string script) {
  const bool in_last_delay = !script.empty() && script.back() == '.';
  if (in_last_delay) script.pop_back();
  const replay::ReplayResult result = testing::RunScript(script);
  if (!in_last_delay) return words::words_of(result.final_screen.said);
  for (auto snapshot = result.snapshots.rbegin(); snapshot != result.snapshots.rend(); ++snapshot) {
    if (snapshot->kind == replay::SnapshotKind::Delay) return words::words_of(snapshot->said);
  }
  ADD_FAILURE() << "no delay in " << script;
  return {};
}

machine::BiosKey typed(char c) {
  return machine::character_key(static_cast<std::uint8_t>(c));
}

SeatHolders holders(Holder one, Holder two) {
  SeatHolders seats;
  seats[Seat::One] = one;
  seats[Seat::Two] = two;
  return seats;
}

TEST(NamedCircle, IsALetterAToOInEitherCaseOrAScanCodeThatIsOne) {
  EXPECT_EQ(named_circle(typed('e')), 'E');
  EXPECT_EQ(named_circle(typed('O')), 'O');
  EXPECT_EQ(named_circle(typed('p')), std::nullopt);
  EXPECT_EQ(named_circle(typed('x')), std::nullopt);
  EXPECT_EQ(named_circle(typed('1')), std::nullopt);
  // Up arrives as 0 and then 72, which the match reads as H.
  EXPECT_EQ(named_circle(*machine::bios_key(machine::NamedKey::Up)), 'H');
  EXPECT_EQ(named_circle(*machine::bios_key(machine::NamedKey::Down)), std::nullopt);
}

struct Case {
  const char* what;
  const char* screen;  // the keys that led to it (see texts_on)
  Holder one;
  Holder two;
  char key;
  Source source;
  const char* refused;  // the sentence, or nullptr when the key goes through
};

constexpr Holder kAnyone = Holder::Anyone;
constexpr Holder kHere = Holder::ThisKeyboard;
constexpr Holder kComputer = Holder::Computer;
constexpr Holder kFriend = Holder::Peer;
constexpr const char* kComputerTwo = "It is the computer's turn: the computer plays Player Two.";
constexpr const char* kComputerOne = "It is the computer's turn: the computer plays Player One.";
constexpr const char* kFriendTwo = "It is your friend's turn: your friend plays Player Two.";
constexpr const char* kFriendOne = "It is your friend's turn: your friend plays Player One.";

const Case kCases[] = {
    {"the original: anyone moves for both", "1c", kAnyone, kAnyone, 'o', Source::Keyboard, nullptr},
    {"the friend joined for both seats", "1c", kAnyone, kAnyone, 'o', Source::Peer, nullptr},
    {"the person's letter on the computer's turn", "1c", kAnyone, kComputer, 'o', Source::Keyboard,
     kComputerTwo},
    {"a script's letter likewise", "1c", kAnyone, kComputer, 'O', Source::Script, kComputerTwo},
    {"the computer's own letter", "1c", kAnyone, kComputer, 'o', Source::Computer, nullptr},
    {"the person's letter on the person's turn", "1", kAnyone, kComputer, 'a', Source::Keyboard,
     nullptr},
    {"the computer at one, opening", "1", kComputer, kAnyone, 'a', Source::Keyboard, kComputerOne},
    {"a key that names no circle on the computer's turn", "1c", kAnyone, kComputer, 'x',
     Source::Keyboard, nullptr},
    {"a digit on the computer's turn", "1c", kAnyone, kComputer, '5', Source::Keyboard, nullptr},
    {"a recording holds every seat's keys", "1c", kAnyone, kComputer, 'o', Source::Recording,
     nullptr},
    {"the person's letter on the friend's turn", "1c", kHere, kFriend, 'd', Source::Keyboard,
     kFriendTwo},
    {"the friend's letter on the person's turn", "1", kHere, kFriend, 'd', Source::Peer,
     kFriendOne},
    {"the friend's letter on the friend's turn", "1c", kHere, kFriend, 'd', Source::Peer, nullptr},
    {"the friend's letter on the computer's turn", "1c", kFriend, kComputer, 'd', Source::Peer,
     kComputerTwo},
    {"at the title no seat counts", "", kComputer, kComputer, 'a', Source::Keyboard, nullptr},
    {"in practice no seat counts", "3", kComputer, kComputer, 'a', Source::Keyboard, nullptr},
    // The end texts are on show during the pause after the last move: no one's turn.
    {"once the match has ended", "1adi.", kComputer, kComputer, 'a', Source::Keyboard, nullptr},
};

TEST(Refusal, OfALetterOnlyForASeatThatItsSourceDoesNotHold) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> texts = texts_on(c.screen);
    const auto refused = refusal(typed(c.key), c.source, holders(c.one, c.two), texts);
    if (c.refused == nullptr) {
      EXPECT_EQ(refused, std::nullopt) << refused->sentence;
    } else {
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->sentence, c.refused);
    }
  }
}

}  // namespace
}  // namespace glimtok::session
