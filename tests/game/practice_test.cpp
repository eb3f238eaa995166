// Practice mode: free shading, clearing the board, and keys that do nothing.

#include <gtest/gtest.h>

#include <ostream>

#include "screen_checks.h"

namespace glimtok::gametest {
namespace {

struct PracticeCase {
  const char* keys;    // typed after the title key 3
  const char* shaded;  // circles shaded afterwards
  int clicks;
};

void PrintTo(const PracticeCase& c, std::ostream* out) {
  *out << '"' << c.keys << '"';
}

constexpr PracticeCase kPractice[] = {
    {"AA", "ABC", 2},  // shading again changes nothing and clicks again
    {"aA", "ABC", 2},    {"CB", "BC", 2},        {"HDD", "DEFGH", 3},
    {"Aq", "", 1},       {"AQ", "", 1},          {"IA{PgDn}", "", 2},  // scan code 81 reads as Q
    {"Aqd", "DEFGH", 2}, {"{Left}", "KLMNO", 1},                       // scan code 75 reads as K
    {"{Up}", "H", 1},    {"{Down}", "", 0},      {"Z", "", 0},
    {"p", "", 0},        {"5", "", 0},           {"{Space}", "", 0},
    {"{Enter}", "", 0},  {"{Esc}", "", 0},       {"B{Tab}y", "BC", 1},
};

class Practice : public ::testing::TestWithParam<PracticeCase> {};

TEST_P(Practice, ShowsTheShadingOfEveryLetterSinceTheBoardWasLastClearedAndClicksOncePerLetter) {
  const Picture expected = Shaded(ScreenAfter("3"), GetParam().shaded);
  const auto result = RunScript(std::string("3") + GetParam().keys);
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(SameScreen(result.final_screen.video, expected));
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(result.speaker), ClickLog(GetParam().clicks));
}

INSTANTIATE_TEST_SUITE_P(Table, Practice, ::testing::ValuesIn(kPractice));

}  // namespace
}  // namespace glimtok::gametest
