#pragma once
// The desktop icon: the title screen, as a 4:3 monitor shows it, reduced to
// a square.

#include "machine/display.h"

namespace glimtok::icon {

struct Region {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The full-height part of the screen that a 4:3 monitor shows as a square (a
// pixel there is 5/6 as wide as tall, so 240x200), centred on what is drawn.
Region SquareAroundDrawing(const machine::Picture& screen);

// The region resampled to size x size: each icon pixel is the exact
// area-weighted mean of the screen pixels under it.
machine::Picture Resample(const machine::Picture& screen, const Region& region, int size);

// The title screen as the program first draws it.
machine::Picture TitleScreen();

machine::Picture TitleIcon(int size);

}  // namespace glimtok::icon
