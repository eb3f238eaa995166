// The two-player match: moves accepted and refused, the turn label, the end
// of the match with its texts, fanfare and pause.

#include <gtest/gtest.h>

#include <ostream>

#include "screen_checks.h"
#include "support/farewell.h"

namespace glimtok::gametest {
namespace {

struct MovesCase {
  const char* keys;     // typed after the title key 1
  const char* shaded;   // circles shaded afterwards
  const char* to_move;  // the turn label afterwards
  int clicks;
};

void PrintTo(const MovesCase& c, std::ostream* out) {
  *out << '"' << c.keys << '"';
}

constexpr const char* kOne = "Player One";
constexpr const char* kTwo = "Player Two";

constexpr MovesCase kMoves[] = {
    {"B", "BC", kTwo, 1},
    {"b", "BC", kTwo, 1},
    {"D", "DEFGH", kTwo, 1},
    {"I", "IJKLMNO", kTwo, 1},
    {"AD", "ABCDEFGH", kOne, 2},
    {"BA", "ABC", kOne, 2},     // A is still free after B
    {"AB", "ABC", kTwo, 1},     // B was taken with A
    {"Ac", "ABC", kTwo, 1},     // the same in small letters
    {"EDH", "DEFGH", kOne, 2},  // H was taken with E
    {"{Up}", "H", kTwo, 1},     // scan code 72 reads as H
    {"{Down}", "", kOne, 0},    // scan code 80 reads as P
    {"P", "", kOne, 0},
    {"z", "", kOne, 0},
    {"Y", "", kOne, 0},
    {"q", "", kOne, 0},
    {"0", "", kOne, 0},
    {"1", "", kOne, 0},
    {"9", "", kOne, 0},
    {"{Space}", "", kOne, 0},
    {"{Enter}", "", kOne, 0},
    {"{Esc}", "", kOne, 0},
    {"A{Esc}7D", "ABCDEFGH", kOne, 2},  // refused keys leave the same player to move
};

class Moves : public ::testing::TestWithParam<MovesCase> {};

TEST_P(Moves, ShadeOnlyFreeCirclesHandTheTurnOverOnceAndClickOncePerAcceptedMove) {
  const Picture start = ScreenAfter("1");
  const Picture expected = WithTurnLabel(Shaded(start, GetParam().shaded), GetParam().to_move);
  const auto result = RunScript(std::string("1") + GetParam().keys);
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(SameScreen(result.final_screen.video, expected));
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(result.speaker), ClickLog(GetParam().clicks));
}

INSTANTIATE_TEST_SUITE_P(Table, Moves, ::testing::ValuesIn(kMoves));

struct EndingCase {
  const char* keys;    // typed after the title key 1, the last taking the last circle
  const char* winner;  // the turn label on the end screen
  int clicks;
};

void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << '"' << c.keys << '"';
}

constexpr EndingCase kEndings[] = {
    {"ADI", kTwo, 3}, {"ABDI", kTwo, 3}, {"IDA", kTwo, 3}, {"CBADI", kTwo, 5}, {"HDCAMI", kOne, 6},
};

class Ending : public ::testing::TestWithParam<EndingCase> {};

// The whole ending from one replay: the end screen through the fanfare and the pause,
// the sounds in order, and the title again with its first line in cyan.
TEST_P(Ending, ShowsTheLoserAndTheWinnerClicksPlaysTheFanfarePausesAndReturnsToTheTitle) {
  const int end_ms = 50 * GetParam().clicks;
  const Picture board =
      WithTurnLabel(Shaded(ScreenAfter("1"), "ABCDEFGHIJKLMNO"), GetParam().winner);
  const Picture expected = ReferenceDrawing(board)
                               .text({1, 3, 1, 120, 35, "You Lose !!!"})
                               .text({1, 3, 1, 210, 100, "Wins !!!"})
                               .picture();
  std::vector<std::string> sounds = ClickLog(GetParam().clicks);
  for (auto& line : FanfareLog(end_ms)) sounds.push_back(line);
  sounds.push_back(std::to_string(end_ms + 1100) + " delay 3000");

  const auto result = RunScript(std::string("1") + GetParam().keys);
  EXPECT_TRUE(SameScreen(ScreenAtDelay(result, end_ms), expected)) << "during the fanfare";
  EXPECT_TRUE(SameScreen(ScreenAtDelay(result, end_ms + 1100), expected)) << "during the pause";
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(result.speaker), sounds);
  EXPECT_TRUE(result.script_ended);
  EXPECT_TRUE(SameScreen(result.final_screen.video, TitleWithFirstLine(1)));
}

INSTANTIATE_TEST_SUITE_P(Table, Ending, ::testing::ValuesIn(kEndings));

TEST(MatchEnd, AnXTypedDuringTheFanfareEndsTheProgramFromTheTitle) {
  const auto result = RunScript("1ADIx");
  EXPECT_FALSE(result.script_ended);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.standard_output, testing::kFarewellOutput);
}

}  // namespace
}  // namespace glimtok::gametest
