/*
 * Chooses moves in a game of three rows where naming a circle takes it and those to its right, and
 * whoever takes the last circle loses. A position is only the count of free circles in each row. A
 * table built at compile time holds how long the game lasts from each position; the perfect player
 * consults it when no move wins. The casual player draws from a generator its caller owns.
 */
#include "session/nim_strategy.h"

#include <algorithm>

namespace glimtok::session {
namespace {

constexpr std::array<int, 3> kFirstLetters{0, 3, 8};  // A, D, I
constexpr int kPositions = 4 * 6 * 8;

// The rows act as digits, so they must stay within 0 to 3, 0 to 5 and 0 to 7 to keep each index
// distinct: {1, 2, 3} gives (1 * 6 + 2) * 8 + 3 = 67.
constexpr int position_index(const Heaps& heaps) {
  return (heaps[0] * 6 + heaps[1]) * 8 + heaps[2];
}

constexpr int free_circles(const Heaps& heaps) {
  return heaps[0] + heaps[1] + heaps[2];
}

// While a row holds two or more, the mover loses if the rows XOR to zero, as in {1, 2, 3}. After
// that an odd count loses, since the mover must take the last circle.
constexpr bool lost(const Heaps& heaps) {
  // std::any_of, not std::ranges::any_of: the web build's library has no ranges algorithms.
  if (std::any_of(heaps.begin(), heaps.end(), [](int heap) { return heap >= 2; })) {
    return (heaps[0] ^ heaps[1] ^ heaps[2]) == 0;
  }
  return free_circles(heaps) % 2 == 1;
}

// Calls visit(row, keep, after) for every move in letter order.
template <typename Visit>
constexpr void for_each_move(const Heaps& heaps, Visit visit) {
  for (int row = 0; row < 3; ++row) {
    for (int keep = 0; keep < heaps[row]; ++keep) {
      Heaps after = heaps;
      after[row] = keep;
      visit(row, keep, after);
    }
  }
}

// Moves left in the game when the winner hurries and the loser delays. A move
// only lowers a row, so every position after a move comes earlier in the table.
constexpr std::array<int, kPositions> moves_left_table() {
  std::array<int, kPositions> left{};
  for (int a = 0; a <= kRowLengths[0]; ++a) {
    for (int b = 0; b <= kRowLengths[1]; ++b) {
      for (int c = 0; c <= kRowLengths[2]; ++c) {
        const Heaps heaps{a, b, c};
        if (free_circles(heaps) == 0) continue;
        const bool losing = lost(heaps);
        // The loser maximises from 0, the winner minimises from above any real count. {2, 0, 0}
        // can go to {1, 0, 0}, which has 1 move left, so it stores 2.
        int best = losing ? 0 : kPositions;
        for_each_move(heaps, [&](int, int, const Heaps& after) {
          const int after_left = left[position_index(after)];
          if (losing) {
            best = std::max(best, after_left);
          } else if (free_circles(after) != 0 && lost(after)) {
            best = std::min(best, after_left);
          }
        });
        left[position_index(heaps)] = 1 + best;
      }
    }
  }
  return left;
}

constexpr std::array<int, kPositions> kMovesLeft = moves_left_table();

}  // namespace

char circle_letter(int row, int index) {
  return static_cast<char>('A' + kFirstLetters[static_cast<std::size_t>(row)] + index);
}

Heaps after_move(const Heaps& heaps, char letter) {
  const int number = letter - 'A';
  Heaps after = heaps;
  // Later rows come first because their letters also pass the earlier rows' starts: 'E' is 4, so
  // row 1 keeps 4 - 3 = 1. The letter must name a free circle.
  for (int row = 2; row >= 0; --row) {
    const int first = kFirstLetters[static_cast<std::size_t>(row)];
    if (number >= first) {
      after[static_cast<std::size_t>(row)] = number - first;
      break;
    }
  }
  return after;
}

bool lost_for_mover(const Heaps& heaps) {
  return lost(heaps);
}

std::optional<char> perfect_move(const Heaps& heaps) {
  std::optional<char> winning;
  std::optional<char> longest;
  int longest_left = -1;
  for_each_move(heaps, [&](int row, int keep, const Heaps& after) {
    if (winning) return;
    if (free_circles(after) != 0 && lost(after)) {
      winning = circle_letter(row, keep);
    } else if (kMovesLeft[position_index(after)] > longest_left) {
      longest_left = kMovesLeft[position_index(after)];
      longest = circle_letter(row, keep);
    }
  });
  return winning ? winning : longest;
}

std::uint64_t SplitMix64::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The bound must be above zero, since it is the divisor.
int SplitMix64::below(int bound) {
  return static_cast<int>(next() % static_cast<std::uint64_t>(bound));
}

std::optional<char> casual_move(const Heaps& heaps, SplitMix64& random) {
  const int moves = free_circles(heaps);
  if (moves == 0) return std::nullopt;
  std::optional<char> last_but_one;
  for_each_move(heaps, [&](int row, int keep, const Heaps& after) {
    if (!last_but_one && free_circles(after) == 1) last_but_one = circle_letter(row, keep);
  });
  // Leaving one circle makes the other player take the last one, so this win is taken without
  // drawing a random number.
  if (last_but_one) return last_but_one;
  // Each free circle is one move, counted in letter order.
  int chosen = random.below(moves);
  for (int row = 0; row < 3; ++row) {
    // With {2, 3, 1} and 4 chosen, row 0 is passed, 2 remains, and row 1 gives 'F'.
    if (chosen < heaps[static_cast<std::size_t>(row)]) return circle_letter(row, chosen);
    chosen -= heaps[static_cast<std::size_t>(row)];
  }
  return std::nullopt;
}

}  // namespace glimtok::session
