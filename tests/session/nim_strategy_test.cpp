// The computer's choice of move, over every position of the board, against a
// game-tree search of the test's own.

#include "session/nim_strategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace glimtok::session {
namespace {

// The board as the test sees it: rows of 3, 5 and 7 lettered A-C, D-H, I-O.
struct Circle {
  int row;
  int index;
};
Circle circle_of(char letter) {
  const int n = letter - 'A';
  if (n < 3) return {0, n};
  if (n < 8) return {1, n - 3};
  return {2, n - 8};
}
bool names_free_circle(const Heaps& heaps, char letter) {
  if (letter < 'A' || letter > 'O') return false;
  const Circle circle = circle_of(letter);
  return circle.index < heaps[circle.row];
}
Heaps shade_from(Heaps heaps, char letter) {
  const Circle circle = circle_of(letter);
  heaps[circle.row] = circle.index;
  return heaps;
}
std::vector<char> free_letters(const Heaps& heaps) {
  std::vector<char> letters;
  for (char letter = 'A'; letter <= 'O'; ++letter) {
    if (names_free_circle(heaps, letter)) letters.push_back(letter);
  }
  return letters;
}
std::vector<Heaps> every_position() {
  std::vector<Heaps> positions;
  for (int a = 0; a <= 3; ++a)
    for (int b = 0; b <= 5; ++b)
      for (int c = 0; c <= 7; ++c) positions.push_back({a, b, c});
  return positions;
}

// The game tree, searched by the rules alone: whoever shades the last circle
// loses, so an empty board is a win for the player to move.
class GameTree {
 public:
  bool mover_wins(const Heaps& heaps) {
    if (auto known = wins_.find(heaps); known != wins_.end()) return known->second;
    bool wins = free_letters(heaps).empty();
    for (char letter : free_letters(heaps)) {
      if (!mover_wins(shade_from(heaps, letter))) wins = true;
    }
    return wins_[heaps] = wins;
  }
  // Moves to the end when the winner ends as soon as it can and the loser as late.
  int moves_left(const Heaps& heaps) {
    if (auto known = left_.find(heaps); known != left_.end()) return known->second;
    const std::vector<char> letters = free_letters(heaps);
    int left = 0;
    if (!letters.empty()) {
      std::vector<int> lengths;
      for (char letter : letters) {
        const Heaps after = shade_from(heaps, letter);
        if (!mover_wins(heaps) || !mover_wins(after)) lengths.push_back(moves_left(after));
      }
      left = 1 + (mover_wins(heaps) ? *std::ranges::min_element(lengths)
                                    : *std::ranges::max_element(lengths));
    }
    return left_[heaps] = left;
  }

 private:
  std::map<Heaps, bool> wins_;
  std::map<Heaps, int> left_;
};

std::string shown(const Heaps& heaps) {
  return std::to_string(heaps[0]) + "-" + std::to_string(heaps[1]) + "-" + std::to_string(heaps[2]);
}

TEST(NimStrategy, ThereAre192PositionsAndTheLostOnesAreThoseTheSearchFinds) {
  GameTree tree;
  const std::vector<Heaps> positions = every_position();
  ASSERT_EQ(positions.size(), 192u);
  int lost = 0;
  for (const Heaps& heaps : positions) {
    const bool empty = free_letters(heaps).empty();
    EXPECT_EQ(lost_for_mover(heaps), !empty && !tree.mover_wins(heaps)) << shown(heaps);
    lost += lost_for_mover(heaps) ? 1 : 0;
  }
  // 1-0-0, 0-1-0, 0-0-1, 1-1-1, 2-2-0, ... : some, but far from all.
  EXPECT_GT(lost, 10);
  EXPECT_LT(lost, 60);
}

TEST(NimStrategy, PerfectLeavesALostPositionWheneverOneCanBeReached) {
  GameTree tree;
  for (const Heaps& heaps : every_position()) {
    const std::optional<char> move = perfect_move(heaps);
    const std::vector<char> letters = free_letters(heaps);
    if (letters.empty()) {
      EXPECT_FALSE(move) << shown(heaps);
      continue;
    }
    ASSERT_TRUE(move) << shown(heaps);
    ASSERT_TRUE(names_free_circle(heaps, *move)) << shown(heaps) << " " << *move;
    const Heaps after = shade_from(heaps, *move);
    const bool can_win = std::ranges::any_of(letters, [&](char letter) {
      return !free_letters(shade_from(heaps, letter)).empty() &&
             !tree.mover_wins(shade_from(heaps, letter));
    });
    if (can_win) {
      EXPECT_FALSE(free_letters(after).empty()) << shown(heaps);
      EXPECT_FALSE(tree.mover_wins(after)) << shown(heaps) << " " << *move;
    } else {
      // Lost anyway: the move that makes the winner wait longest.
      int longest = 0;
      for (char letter : letters)
        longest = std::max(longest, tree.moves_left(shade_from(heaps, letter)));
      EXPECT_EQ(tree.moves_left(after), longest) << shown(heaps) << " " << *move;
    }
  }
}

TEST(NimStrategy, PerfectAsPlayerOneWinsAgainstEverySequenceOfReplies) {
  int matches = 0;
  // Player One to move: the computer; Player Two: every legal reply in turn.
  auto play = [&](auto&& self, const Heaps& heaps) -> void {
    const std::optional<char> move = perfect_move(heaps);
    ASSERT_TRUE(move) << shown(heaps);
    ASSERT_TRUE(names_free_circle(heaps, *move)) << shown(heaps);
    const Heaps after = shade_from(heaps, *move);
    ASSERT_FALSE(free_letters(after).empty())
        << "Player One shaded the last circle from " << shown(heaps);
    for (char reply : free_letters(after)) {
      const Heaps next = shade_from(after, reply);
      if (free_letters(next).empty()) {
        ++matches;  // Player Two shaded the last circle and lost.
      } else {
        self(self, next);
      }
    }
  };
  play(play, {3, 5, 7});
  EXPECT_GT(matches, 1000);
}

TEST(NimStrategy, PerfectOpensWithTheFirstWinningMoveInLetterOrder) {
  // 3 ^ 5 ^ 7 = 1: C (3 to 2), H (5 to 4) and O (7 to 6) all win; C comes first.
  EXPECT_EQ(perfect_move({3, 5, 7}), 'C');
  // Only singles left: leave an odd number of them.
  EXPECT_EQ(perfect_move({1, 1, 0}), 'A');
  EXPECT_EQ(perfect_move({0, 0, 5}), 'J');
  // Lost with one circle: it must be shaded.
  EXPECT_EQ(perfect_move({0, 1, 0}), 'D');
}

TEST(NimStrategy, LettersNameRowAndIndex) {
  const struct {
    int row;
    int index;
    char letter;
  } cases[] = {{0, 0, 'A'}, {0, 2, 'C'}, {1, 0, 'D'}, {1, 4, 'H'}, {2, 0, 'I'}, {2, 6, 'O'}};
  for (const auto& c : cases) {
    EXPECT_EQ(circle_letter(c.row, c.index), c.letter);
    Heaps full{3, 5, 7};
    full[c.row] = c.index;
    EXPECT_EQ(after_move({3, 5, 7}, c.letter), full) << c.letter;
  }
}

TEST(NimStrategy, CasualMovesAreLegalAndTakeTheWinningLastMove) {
  for (const Heaps& heaps : every_position()) {
    SplitMix64 random(7);
    const std::vector<char> letters = free_letters(heaps);
    for (int round = 0; round < 20; ++round) {
      const std::optional<char> move = casual_move(heaps, random);
      if (letters.empty()) {
        EXPECT_FALSE(move);
        break;
      }
      ASSERT_TRUE(move) << shown(heaps);
      ASSERT_TRUE(names_free_circle(heaps, *move)) << shown(heaps) << " " << *move;
      const bool winning_last_move = std::ranges::any_of(letters, [&](char letter) {
        return free_letters(shade_from(heaps, letter)).size() == 1;
      });
      if (winning_last_move) {
        EXPECT_EQ(free_letters(shade_from(heaps, *move)).size(), 1u) << shown(heaps);
      }
    }
  }
}

TEST(NimStrategy, CasualRepeatsItsChoicesForASeedAndSpreadsThemOverTheBoard) {
  auto choices = [](std::uint64_t seed) {
    SplitMix64 random(seed);
    std::string letters;
    for (int i = 0; i < 40; ++i) letters += *casual_move({3, 5, 7}, random);
    return letters;
  };
  EXPECT_EQ(choices(1), choices(1));
  EXPECT_NE(choices(1), choices(2));
  const std::string many = choices(1) + choices(2) + choices(3) + choices(4) + choices(5);
  EXPECT_EQ(std::set<char>(many.begin(), many.end()).size(), 15u) << many;
}

}  // namespace
}  // namespace glimtok::session
