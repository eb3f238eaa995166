#pragma once
// How the computer chooses its move on the board of rows of 3, 5 and 7. A
// row's free circles are always its leftmost, so a row is a heap of its free
// circles, and a move names the first circle to shade: its row keeps the
// circles left of it.

#include <array>
#include <cstdint>
#include <optional>

namespace glimtok::session {

inline constexpr std::array<int, 3> kRowLengths{3, 5, 7};

// The free circles of each row, top to bottom.
using Heaps = std::array<int, 3>;

// The letter of the circle at (row, index), both from 0: row 1, index 2 is 'F'.
char circle_letter(int row, int index);
// The position after naming that letter; the letter must name a free circle.
Heaps after_move(const Heaps& heaps, char letter);

// Whether the player to move loses against perfect play, where whoever shades
// the last circle loses: the nim-sum is 0 while some row holds two or more,
// otherwise the rows hold an odd number of single circles.
bool lost_for_mover(const Heaps& heaps);

// A move that leaves a position lost for the mover, the first in letter order;
// from a lost position, a move that keeps the game longest against a winner who
// hurries. Nothing when no circle is free.
std::optional<char> perfect_move(const Heaps& heaps);

// A seeded source of random numbers, the same on every machine.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // A number from 0 to bound - 1; bound > 0.
  int below(int bound);

 private:
  std::uint64_t state_;
};

// A random free circle, unless a move leaves a single free circle on the
// board, which wins at once: that move is taken. Nothing when no circle is free.
std::optional<char> casual_move(const Heaps& heaps, SplitMix64& random);

}  // namespace glimtok::session
