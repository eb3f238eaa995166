// Leaving a mode brings back the title screen, which then reads a fresh key.

#include <gtest/gtest.h>

#include "screen_checks.h"

namespace glimtok::gametest {
namespace {

struct LeavingCase {
  const char* keys;
  int first_line_colour;
  int clicks;
};

constexpr LeavingCase kLeaving[] = {
    {"1x", 1, 0}, {"1X", 1, 0}, {"1Ax", 1, 1}, {"1{Esc}X", 1, 0},
    {"3x", 3, 0}, {"3X", 3, 0}, {"3Ax", 3, 1}, {"3Aqx", 3, 1},
};

class Leaving : public ::testing::TestWithParam<LeavingCase> {};

TEST_P(Leaving, ClearsTheScreenAndDrawsTheTitleWithTheColourLeftByTheMode) {
  const auto result = RunScript(GetParam().keys);
  EXPECT_TRUE(result.script_ended) << "the program did not wait at the title";
  EXPECT_TRUE(
      SameScreen(result.final_screen.video, TitleWithFirstLine(GetParam().first_line_colour)));
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(result.speaker), ClickLog(GetParam().clicks));
}

INSTANTIATE_TEST_SUITE_P(Table, Leaving, ::testing::ValuesIn(kLeaving));

struct NextKeyCase {
  const char* keys;
  const char* same_as;  // a script that shows the same screen from a fresh start
};

constexpr NextKeyCase kNextKey[] = {
    {"1ADI1", "1"},  // typed during the fanfare, read by the title menu
    {"1x3", "3"},    {"3x1", "1"},
    {"1Ax1B", "1B"},  // a new match starts with an empty board and Player One
    {"3ABx3", "3"},   // practice starts with an empty board
};

class NextTitleKey : public ::testing::TestWithParam<NextKeyCase> {};

TEST_P(NextTitleKey, StartsTheModeItNames) {
  EXPECT_TRUE(SameScreen(ScreenAfter(GetParam().keys), ScreenAfter(GetParam().same_as)));
}

INSTANTIATE_TEST_SUITE_P(Table, NextTitleKey, ::testing::ValuesIn(kNextKey));

}  // namespace
}  // namespace glimtok::gametest
