#pragma once
// The lettered board: fifteen circles in rows of three, five and seven.

#include <array>
#include <span>

namespace glimtok {

struct BoardPoint {
  int x;
  int y;
};

struct BoardCircle {
  char letter;
  int row;  // 1 to 3 from the top
  BoardPoint centre;
  BoardPoint label;  // top-left corner of the letter
  BoardPoint seed;   // where the flood that shades the circle starts
};

inline constexpr int kCircleRadius = 15;

// In letter order, so a circle's place here is its place in Taken.
inline constexpr std::array<BoardCircle, 15> kBoard{{
    {'A', 1, {15, 60}, {9, 53}, {20, 61}},
    {'B', 1, {50, 60}, {44, 53}, {51, 61}},
    {'C', 1, {85, 60}, {79, 53}, {86, 61}},
    {'D', 2, {15, 100}, {9, 93}, {16, 101}},
    {'E', 2, {50, 100}, {44, 93}, {51, 101}},
    {'F', 2, {85, 100}, {79, 93}, {86, 101}},
    {'G', 2, {120, 100}, {114, 93}, {121, 101}},
    {'H', 2, {155, 100}, {149, 93}, {156, 101}},
    {'I', 3, {15, 140}, {9, 133}, {16, 141}},
    {'J', 3, {50, 140}, {44, 133}, {51, 141}},
    {'K', 3, {85, 140}, {79, 133}, {86, 141}},
    {'L', 3, {120, 140}, {114, 133}, {121, 141}},
    {'M', 3, {155, 140}, {149, 133}, {156, 141}},
    {'N', 3, {190, 140}, {184, 133}, {191, 141}},
    {'O', 3, {225, 140}, {219, 133}, {226, 141}},
}};

// The place in kBoard and in Taken of a capital letter A to O.
constexpr int BoardIndex(char letter) {
  return letter - 'A';
}

// The named circle (a capital A to O) and every circle to its right in its row.
std::span<const BoardCircle> RowFrom(char letter);

void DrawBoard();
void ShadeFrom(char letter);

}  // namespace glimtok
