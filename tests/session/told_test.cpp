// What a player is told after a key: a table of the screen before and after,
// and the sentence.

#include "session/told.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace glimtok::session {
namespace {

using Words = std::vector<std::string>;
using Texts = std::vector<words::SaidText>;

// Each text at a place of its own, the same place for the same words on either
// screen, as a text that stays on show keeps it; a line each, in the order in
// which the program's screens read.
const Words kPlaces = {"Glim-Tok",
                       "Version 2.0",
                       "A Game of Nim for Two",
                       "<x> Exit to DOS",
                       "<1> Two Player Mode",
                       "<2> Kwedits `n` Tanks",
                       "<3> Dumb Mode (Practice)",
                       "Two Player Mode",
                       "Dumb Mode",
                       "A",
                       "B",
                       "C",
                       "Player One",
                       "D",
                       "E",
                       "F",
                       "G",
                       "H",
                       "I",
                       "J",
                       "K",
                       "L",
                       "M",
                       "N",
                       "O",
                       "You Lose !!!",
                       "Player Two",
                       "Wins !!!",
                       "Press <x> to Exit Two Player Mode",
                       "Press <x> to Exit Dumb Mode",
                       "Press <q> to clear the screen"};

// Builds a screen without running the program. The order of `words` carries no meaning, since a
// text's place comes from kPlaces alone: Match() puts the label ahead of the letters, yet the
// expected sentence reads "A B C Player One D".
Texts Screen(const Words& words) {
  Texts texts;
  for (const std::string& each : words) {
    // Words must be listed in kPlaces. An unlisted one gives the end index, 31, so two different
    // unlisted words would land on the same place.
    const auto line = std::find(kPlaces.begin(), kPlaces.end(), each) - kPlaces.begin();
    // Places are 8 apart and each character is 8 wide: "D" has index 13, so it sits at 104 with a
    // width of 8.
    texts.push_back(
        {each, 0, static_cast<int>(line) * 8, 8 * static_cast<int>(each.size()), 8, 0, 1, 15});
  }
  return texts;
}

const Words kTitle = {"Glim-Tok",
                      "Version 2.0",
                      "A Game of Nim for Two",
                      "<x> Exit to DOS",
                      "<1> Two Player Mode",
                      "<2> Kwedits `n` Tanks",
                      "<3> Dumb Mode (Practice)"};

// `letters` are the circles still unshaded, and each character becomes a text of its own.
Words Match(const std::string& label, const std::string& letters) {
  Words words = {"Two Player Mode", label};
  for (char letter : letters) words.emplace_back(1, letter);
  words.push_back("Press <x> to Exit Two Player Mode");
  return words;
}

// No turn label here: "Player Two" belongs to the end texts, though it has the same place as the
// label with those words.
Words Ended(const std::string& letters) {
  Words words = {"Two Player Mode", "You Lose !!!", "Player Two", "Wins !!!"};
  for (char letter : letters) words.emplace_back(1, letter);
  words.push_back("Press <x> to Exit Two Player Mode");
  return words;
}

// Practice has no turn label, so its moves are told without a player, as in "B and C shaded."
Words Practice(const std::string& letters) {
  Words words = {"Dumb Mode"};
  for (char letter : letters) words.emplace_back(1, letter);
  words.push_back("Press <x> to Exit Dumb Mode");
  words.push_back("Press <q> to clear the screen");
  return words;
}

const std::string kBoard = "ABCDEFGHIJKLMNO";

struct ToldCase {
  // Also ends the test's own name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  Words before;
  Words after;
  // An empty string is a different answer: the change is complete, but there is nothing to say, as
  // when a key shades no circle.
  std::optional<std::string> sentence;  // nothing: the move is not whole yet
};

std::ostream& operator<<(std::ostream& out, const ToldCase& c) {
  return out << c.name;
}

class Told : public ::testing::TestWithParam<ToldCase> {};

TEST_P(Told, SaysTheChangeAsAPlayerWould) {
  const ToldCase& c = GetParam();
  EXPECT_EQ(told(Screen(c.before), Screen(c.after)), c.sentence);
}

// The shaded circles are the letters on the first screen that the second lacks. Two neighbours are
// joined by "and", a longer run by "to": with A, D, E and F gone, the sentence says "A and D to
// F". In a match the move is whole once the label has changed or the end texts have come. Going to
// another kind of screen reads the new one in full.
INSTANTIATE_TEST_SUITE_P(
    Screens, Told,
    ::testing::Values(
        ToldCase{"TheTitleAsItAppears",
                 {},
                 kTitle,
                 "Glim-Tok Version 2.0 A Game of Nim for Two <x> Exit to DOS <1> Two Player "
                 "Mode <2> Kwedits `n` Tanks <3> Dumb Mode (Practice)"},
        ToldCase{"TheMatchsFirstScreenWhole", kTitle, Match("Player One", kBoard),
                 "Two Player Mode A B C Player One D E F G H I J K L M N O Press <x> to Exit "
                 "Two Player Mode"},
        ToldCase{"ARowOfFive", Match("Player One", kBoard), Match("Player Two", "ABCIJKLMNO"),
                 "Player One shades D to H. Player Two."},
        ToldCase{"OneCircle", Match("Player Two", "ABCDEFGH"), Match("Player One", "ABCDEFG"),
                 "Player Two shades H. Player One."},
        ToldCase{"TwoCircles", Match("Player One", "ABCDEFGH"), Match("Player Two", "ABCDEF"),
                 "Player One shades G and H. Player Two."},
        ToldCase{"CirclesShadedButTheTurnNotYetPassed", Match("Player One", kBoard),
                 Match("Player One", "ABCIJKLMNO"), std::nullopt},
        ToldCase{"TheLastMoveAndTheEndTexts", Match("Player One", "IJKLMNO"), Ended(""),
                 "Player One shades I to O. You Lose !!! Player Two Wins !!!"},
        ToldCase{"AKeyThatShadesNothing", Match("Player Two", "ABC"), Match("Player Two", "ABC"),
                 ""},
        ToldCase{"TheMatchLeftForTheTitle", Match("Player Two", "ABC"), kTitle,
                 "Glim-Tok Version 2.0 A Game of Nim for Two <x> Exit to DOS <1> Two Player "
                 "Mode <2> Kwedits `n` Tanks <3> Dumb Mode (Practice)"},
        ToldCase{"PracticeShadesTwo", Practice(kBoard), Practice("ADEFGHIJKLMNO"),
                 "B and C shaded."},
        ToldCase{"PracticeShadesRunsApart", Practice(kBoard), Practice("BCGHIJKLMNO"),
                 "A and D to F shaded."},
        ToldCase{"PracticeClearsTheBoard", Practice("ADEFGHIJKLMNO"), Practice(kBoard),
                 "Board cleared."},
        ToldCase{"PracticeLeftForTheTitle", Practice("A"), kTitle,
                 "Glim-Tok Version 2.0 A Game of Nim for Two <x> Exit to DOS <1> Two Player "
                 "Mode <2> Kwedits `n` Tanks <3> Dumb Mode (Practice)"}),
    [](const ::testing::TestParamInfo<ToldCase>& info) { return std::string(info.param.name); });

// The second call shows shaded circles under the old label and must not move the starting point.
// The third can name D to H only by comparing with the first screen, since the second already
// lacks those letters.
TEST(MovesTold, TellsAMoveOnceItIsWholeFromTheScreenBeforeIt) {
  MovesTold moves;
  EXPECT_NE(moves.tell(Screen(Match("Player One", kBoard))), "");
  // The circles are shaded during the click's delay; the turn label follows it.
  EXPECT_EQ(moves.tell(Screen(Match("Player One", "ABCIJKLMNO"))), "");
  EXPECT_EQ(moves.tell(Screen(Match("Player Two", "ABCIJKLMNO"))),
            "Player One shades D to H. Player Two.");
  // A move that has been told becomes the new starting point, so the same screen again gives
  // nothing.
  EXPECT_EQ(moves.tell(Screen(Match("Player Two", "ABCIJKLMNO"))), "");
}

// read_out() sets the starting point. Without it the first tell() would have a whole screen to
// report, while here it names only K to O, the five letters gone since.
TEST(MovesTold, AfterTheScreenWasReadOutTellsOnlyWhatFollows) {
  MovesTold moves;
  moves.read_out(Screen(Practice(kBoard)));
  EXPECT_EQ(moves.tell(Screen(Practice("ABCDEFGHIJ"))), "K to O shaded.");
}

}  // namespace
}  // namespace glimtok::session
