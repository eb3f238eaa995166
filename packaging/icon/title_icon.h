#pragma once
// The desktop icon: the title screen, as a 4:3 monitor shows it, reduced to
// a square; at small sizes the board's circles in its place.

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

// The largest size that shows the board's circles; from the next one up the title,
// whose name is legible there.
inline constexpr int kLargestBoardIcon = 48;

// The icon at a size: the board's circles when small, the title screen when large.
machine::Picture DesktopIcon(int size);

// The icon for a launcher that may crop it to a circle or a rounded square: the
// desktop icon in the middle 80 % of a black square of the size.
machine::Picture MaskableIcon(int size);

}  // namespace glimtok::icon
