// The computer at a seat of the match in the replay tool: its moves come
// before the script's next key whenever the program reads a key on its turn,
// and the run is the one that the same keys typed by two people give.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/replay/replay.h"
#include "support/replay_run.h"
#include "support/screen_compare.h"
#include "words/words_of.h"

namespace glimtok::replay {
namespace {

using glimtok::testing::RunScript;
using glimtok::testing::SameScreen;
using session::Level;
using session::OpponentChoice;
using session::Seat;

ReplayOptions against(Seat seat, Level level, std::uint64_t seed = 1) {
  ReplayOptions options;
  options.opponent = OpponentChoice{seat, level};
  options.seed = seed;
  return options;
}

// The same screens at every key read and delay, the same sounds, the same end.
void ExpectSameRun(const ReplayResult& actual, const ReplayResult& expected) {
  ASSERT_EQ(actual.snapshots.size(), expected.snapshots.size());
  for (std::size_t i = 0; i < actual.snapshots.size(); ++i) {
    EXPECT_EQ(actual.snapshots[i].kind, expected.snapshots[i].kind) << "snapshot " << i;
    EXPECT_EQ(actual.snapshots[i].virtual_ms, expected.snapshots[i].virtual_ms) << "snapshot " << i;
    EXPECT_TRUE(SameScreen(actual.snapshots[i].video, expected.snapshots[i].video))
        << "snapshot " << i;
  }
  EXPECT_TRUE(SameScreen(actual.final_screen.video, expected.final_screen.video));
  EXPECT_EQ(actual.speaker, expected.speaker);
  EXPECT_EQ(actual.exit_code, expected.exit_code);
  EXPECT_EQ(actual.standard_output, expected.standard_output);
  EXPECT_EQ(actual.standard_error, expected.standard_error);
}

struct MatchCase {
  std::string_view name;
  Seat seat;
  std::string_view person;  // the script's keys
  std::string_view typed;   // every key the program read, the computer's among them
  int exit_code;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
  *out << c.name;
}

class OpponentMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(OpponentMatchTest, PlaysAsTheSameKeysTypedByTwoPeople) {
  const MatchCase& c = GetParam();
  ExpectSameRun(RunScript(c.person, against(c.seat, Level::Perfect)), RunScript(c.typed));
}

INSTANTIATE_TEST_SUITE_P(
    Perfect, OpponentMatchTest,
    ::testing::Values(
        // Player One takes row 1: 0-5-7, answered by N (0-5-5); row 2: answered
        // by J, which leaves one circle; I is the last, and Player One loses.
        MatchCase{"TwoAnswersThePerson", Seat::Two, "1adix", "1andjix", 0},
        // The computer opens with C (2-5-7); D is answered by K (2-0-2), B by I
        // (1-0-0), and A is the person's last circle.
        MatchCase{"OneOpensAndWins", Seat::One, "1dbax", "1cdkbiax", 0},
        // Keys that are no move leave the turn where it was: the computer waits.
        MatchCase{"NoMoveKeepsThePersonsTurn", Seat::Two, "1q5{Enter}ax", "1q5{Enter}anx", 3},
        // X typed ahead after a move: the reply comes first, then X leaves the
        // match; at the title the computer types nothing.
        MatchCase{"XAfterAMoveLeavesAfterTheReply", Seat::Two, "1axx", "1anxx", 0},
        // X on the computer's turn from the script: the computer has moved first.
        MatchCase{"OneMovesBeforeTheScriptsX", Seat::One, "1xx", "1cxx", 0},
        // Practice and the credits have no turn label: no computer key there.
        MatchCase{"NoKeysOutsideAMatch", Seat::One, "3ax2xx", "3ax2xx", 0},
        // Ctrl+Break from the script still acts at once, on the computer's turn too.
        MatchCase{"CtrlBreakOnItsTurn", Seat::One, "1{CtrlBreak}", "1{CtrlBreak}", 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Opponent, CasualGivesTheSameMatchForTheSameSeed) {
  const std::string_view person = "1abcdefghijklmnoabcdefghijklmnox";
  const ReplayResult first = RunScript(person, against(Seat::Two, Level::Casual, 42));
  ExpectSameRun(RunScript(person, against(Seat::Two, Level::Casual, 42)), first);
  // Another seed plays another match.
  const ReplayResult other = RunScript(person, against(Seat::Two, Level::Casual, 43));
  bool same = other.snapshots.size() == first.snapshots.size();
  for (std::size_t i = 0; same && i < first.snapshots.size(); ++i) {
    same = first.snapshots[i].video.pixels == other.snapshots[i].video.pixels;
  }
  EXPECT_FALSE(same);
}

TEST(Opponent, EndsTheMatchWithTheEndTextsAndTypesNothingAtTheTitle) {
  const ReplayResult result = RunScript("1adi", against(Seat::Two, Level::Perfect));
  // The end screen: Player One took the last circle, so Player Two, the computer, wins.
  std::vector<std::string> said;
  for (const Snapshot& snapshot : result.snapshots) {
    if (snapshot.kind == SnapshotKind::Delay && snapshot.virtual_ms > 0) {
      said = words::words_of(snapshot.said);
    }
  }
  for (const char* text : {"You Lose !!!", "Wins !!!", "Player Two"}) {
    EXPECT_NE(std::find(said.begin(), said.end(), text), said.end()) << text;
  }
  // Then the title, where the script runs out: the computer typed nothing there.
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_TRUE(result.script_ended);
  EXPECT_TRUE(SameScreen(result.final_screen.video, RunScript("1andji").final_screen.video));
}

// At the script's pace a key typed while the person's move is drawn waits for the
// program's next read, and the computer's reply comes first: it is never taken as the
// computer's move.
TEST(Opponent, AtThePaceAKeyTypedDuringAMoveComesAfterTheReply) {
  ReplayOptions options = against(Seat::Two, Level::Perfect);
  options.pace = true;
  const ReplayResult result = RunScript("{Wait 100}1{Wait 100}a{Wait 10}d", options);
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_TRUE(SameScreen(result.final_screen.video, RunScript("1andj").final_screen.video));
}

}  // namespace
}  // namespace glimtok::replay
