// The computer at a seat: what it reads from the texts on show and what it types.

#include "session/opponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glimtok::session {
namespace {

// The texts on show at a key read of a match: the frame, the turn label and the
// letters of the free circles.
std::vector<std::string> match_texts(std::string label, std::string letters) {
  std::vector<std::string> texts{"Two Player Mode", "Press <x> to Exit Two Player Mode", label};
  for (char letter : letters) texts.emplace_back(1, letter);
  return texts;
}

TEST(Opponent, ChoicesAreReadAndWrittenAsSeatColonLevel) {
  const struct {
    std::string_view text;
    std::optional<OpponentChoice> choice;
  } cases[] = {
      {"one:perfect", OpponentChoice{Seat::One, Level::Perfect}},
      {"two:casual", OpponentChoice{Seat::Two, Level::Casual}},
      {"two:perfect", OpponentChoice{Seat::Two, Level::Perfect}},
      {"three:perfect", std::nullopt},
      {"two", std::nullopt},
      {"two:", std::nullopt},
      {":casual", std::nullopt},
      {"Two:Casual", std::nullopt},
      {"two:casual:x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_opponent(c.text), c.choice) << c.text;
    if (c.choice) {
      EXPECT_EQ(opponent_text(*c.choice), c.text);
    }
  }
}

TEST(Opponent, ReadsTheTurnAndTheFreeCirclesFromTheTextsOnShow) {
  const struct {
    std::vector<std::string> texts;
    std::optional<Seat> to_move;
    Heaps free;
    bool in_match = true;
  } cases[] = {
      {match_texts("Player One", "ABCDEFGHIJKLMNO"), Seat::One, {3, 5, 7}},
      {match_texts("Player Two", "DEFGHIJKLMNO"), Seat::Two, {0, 5, 7}},
      {match_texts("Player One", "ABDIJKLM"), Seat::One, {2, 1, 5}},
      // The end texts: the match is over, whoever the label names.
      {[] {
         auto texts = match_texts("Player Two", "A");
         texts.push_back("You Lose !!!");
         return texts;
       }(),
       std::nullopt,
       {1, 0, 0}},
      {[] {
         auto texts = match_texts("Player One", "");
         texts.push_back("Wins !!!");
         return texts;
       }(),
       std::nullopt,
       {0, 0, 0}},
      // Practice: letters, but no turn label.
      {{"Dumb Mode", "A", "B", "C", "D"}, std::nullopt, {3, 1, 0}, false},
      // The title.
      {{"Glim-Tok", " Version 2.0", "A Game of Nim for Two", "         <1> Two Player Mode"},
       std::nullopt,
       {0, 0, 0},
       false},
      // Both labels at once, or a label over no board: no turn to read.
      {match_texts("Player One", "ABC"), Seat::One, {3, 0, 0}},
      {[] {
         auto texts = match_texts("Player One", "ABC");
         texts.push_back("Player Two");
         return texts;
       }(),
       std::nullopt,
       {3, 0, 0}},
      {match_texts("Player Two", ""), std::nullopt, {0, 0, 0}},
      // A label inside a longer text (a text screen's row) is no label.
      {{"  Player One  ", "A"}, std::nullopt, {1, 0, 0}, false},
  };
  for (const auto& c : cases) {
    const MatchView view = read_match(c.texts);
    EXPECT_EQ(view.to_move, c.to_move) << c.texts.size();
    EXPECT_EQ(view.free_circles, c.free) << c.texts.size();
    EXPECT_EQ(view.in_match, c.in_match) << c.texts.size();
  }
}

TEST(Opponent, TypesOnlyOnItsOwnSeatsTurnAndTheLetterOfItsChoice) {
  Opponent two({Seat::Two, Level::Perfect}, 1);
  EXPECT_EQ(two.move(match_texts("Player One", "ABCDEFGHIJKLMNO")), std::nullopt);
  // 0-5-7: nim-sum 2, so row 3 keeps 5 circles: N and O are shaded.
  EXPECT_EQ(two.move(match_texts("Player Two", "DEFGHIJKLMNO")), 'n');
  EXPECT_EQ(two.move(std::vector<std::string>{"Dumb Mode", "A", "B"}), std::nullopt);

  Opponent one({Seat::One, Level::Perfect}, 1);
  EXPECT_EQ(one.move(match_texts("Player One", "ABCDEFGHIJKLMNO")), 'c');
  EXPECT_EQ(one.move(match_texts("Player Two", "ABCDEFGHIJKLMNO")), std::nullopt);
}

TEST(Opponent, CasualTakesTheWinningLastMoveAndOtherwiseFollowsItsSeed) {
  Opponent casual({Seat::Two, Level::Casual}, 5);
  EXPECT_EQ(casual.move(match_texts("Player Two", "IJKL")), 'j');
  auto moves = [](std::uint64_t seed) {
    Opponent opponent({Seat::Two, Level::Casual}, seed);
    std::string letters;
    for (int i = 0; i < 20; ++i) {
      letters += *opponent.move(match_texts("Player Two", "ABCDEFGHIJKLMNO"));
    }
    return letters;
  };
  EXPECT_EQ(moves(9), moves(9));
  EXPECT_NE(moves(9), moves(10));
}

TEST(Opponent, PausesBetweenSixTenthsOfASecondAndASecond) {
  Opponent opponent({Seat::One, Level::Perfect}, 3);
  std::chrono::milliseconds shortest{2000};
  std::chrono::milliseconds longest{0};
  for (int i = 0; i < 200; ++i) {
    const auto pause = opponent.pause();
    shortest = std::min(shortest, pause);
    longest = std::max(longest, pause);
  }
  EXPECT_GE(shortest.count(), 600);
  EXPECT_LE(longest.count(), 1000);
  EXPECT_LT(shortest.count(), 700);
  EXPECT_GT(longest.count(), 900);
}

TEST(Opponent, PlansItsKeyAfterThePauseAndOnlyOnItsTurn) {
  Opponent opponent({Seat::Two, Level::Perfect}, 3);
  const auto now = std::chrono::steady_clock::time_point(std::chrono::seconds(100));
  EXPECT_FALSE(opponent.plan(match_texts("Player One", "ABCDEFGHIJKLMNO"), now));
  const auto planned = opponent.plan(match_texts("Player Two", "DEFGHIJKLMNO"), now);
  ASSERT_TRUE(planned);
  EXPECT_EQ(planned->letter, 'n');
  EXPECT_GE(planned->due - now, std::chrono::milliseconds(600));
  EXPECT_LE(planned->due - now, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace glimtok::session
