// Shading a circle and everything to its right in its row, in both modes and
// with the letter typed in either case.

#include <gtest/gtest.h>

#include <cctype>
#include <tuple>

#include "screen_checks.h"

namespace glimtok::gametest {
namespace {

// A typed letter and the circles it should shade, from that letter to the end of its row.
struct FloodCase {
  char letter;
  const char* flooded;
};

constexpr FloodCase kFloodTable[] = {
    {'A', "ABC"},   {'B', "BC"},   {'C', "C"},   {'D', "DEFGH"},   {'E', "EFGH"},
    {'F', "FGH"},   {'G', "GH"},   {'H', "H"},   {'I', "IJKLMNO"}, {'J', "JKLMNO"},
    {'K', "KLMNO"}, {'L', "LMNO"}, {'M', "MNO"}, {'N', "NO"},      {'O', "O"},
};

enum class Mode { Match, Practice };
enum class Case { Capital, Small };

// Gives each combination a distinct test name such as D_Match_Small, using only letters and
// underscores.
std::string FloodCaseName(const ::testing::TestParamInfo<std::tuple<FloodCase, Mode, Case>>& info) {
  const auto& [flood, mode, letter_case] = info.param;
  return std::string(1, flood.letter) + (mode == Mode::Match ? "_Match" : "_Practice") +
         (letter_case == Case::Small ? "_Small" : "_Capital");
}

class Shading : public ::testing::TestWithParam<std::tuple<FloodCase, Mode, Case>> {
 protected:
  const FloodCase& flood() const { return std::get<0>(GetParam()); }
  std::string mode_key() const { return std::get<1>(GetParam()) == Mode::Match ? "1" : "3"; }
  // The table holds capitals only; the lower-case half of the runs comes from this conversion.
  char typed() const {
    const char letter = flood().letter;
    return std::get<2>(GetParam()) == Case::Small ? static_cast<char>(std::tolower(letter))
                                                  : letter;
  }
};

// One replay per row: what it shows and what it sounds.
TEST_P(Shading, FillsTheNamedCircleAndItsRightNeighboursWithTheInterleavePatternAndClicksOnce) {
  const Picture before = ScreenAfter(mode_key());
  Picture expected = Shaded(before, flood().flooded);
  // The first move of a match passes the turn, so the label changes along with the shading.
  // Practice is compared without any label change.
  if (std::get<1>(GetParam()) == Mode::Match) expected = WithTurnLabel(expected, "Player Two");
  // The script is the mode key and one letter, for example "1d", so the log must hold exactly one
  // click starting at time 0.
  const auto result = RunScript(mode_key() + typed());
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(SameScreen(result.final_screen.video, expected));
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(result.speaker), ClickLog(1));
}

// 15 letters, 2 modes and 2 cases give 60 tests.
INSTANTIATE_TEST_SUITE_P(FloodTable, Shading,
                         ::testing::Combine(::testing::ValuesIn(kFloodTable),
                                            ::testing::Values(Mode::Match, Mode::Practice),
                                            ::testing::Values(Case::Capital, Case::Small)),
                         FloodCaseName);

// Inside a shaded circle the pattern is anchored to the screen and covers the label.
TEST(ShadedCircle, EveryInsidePixelFollowsThePatternAndTheOutlineStays) {
  const Picture empty = ScreenAfter("3");
  const Picture shaded = ScreenAfter("3AIDK");
  for (const CircleSpot& c : kCircles) {
    const auto inside = Interior(empty, c);
    // Interior returns nothing for a leaking outline, and the loop below would then pass without
    // checking a pixel.
    ASSERT_FALSE(inside.empty()) << c.letter;
    for (const auto& [x, y] : inside) {
      ASSERT_EQ(shaded.pixel(x, y), InterleaveColour(x, y))
          << c.letter << " at (" << x << "," << y << ")";
    }
    // The outline reaches 15 pixels left of the centre and 12 below it. These two points must keep
    // the outline colour after the fill.
    EXPECT_EQ(shaded.pixel(c.x - 15, c.y), kOutlineColour) << c.letter;
    EXPECT_EQ(shaded.pixel(c.x, c.y + 12), kOutlineColour) << c.letter;
  }
}

}  // namespace
}  // namespace glimtok::gametest
