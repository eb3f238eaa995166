#pragma once
// The game's icon for small sizes (a window's, a dock's, a menu's): circles of a
// board in rows of one, two and three, free ones as rings and shaded ones hatched
// as the board shades them, in the game's colours; legible from 16 pixels up.

#include "machine/display.h"

namespace glimtok::host {

// Where the circles of the icon lie, as fractions of its side.
struct IconCircle {
  double x;
  double y;
  bool shaded;
};
inline constexpr double kIconCircleDiameter = 0.28;
inline constexpr IconCircle kIconCircles[] = {
    {0.5, 0.234, false},   {0.339, 0.5, false}, {0.661, 0.5, true},
    {0.178, 0.766, false}, {0.5, 0.766, true},  {0.822, 0.766, true},
};

// The icon at size x size, each pixel the mean of 4x4 samples.
machine::Picture board_icon(int size);

}  // namespace glimtok::host
