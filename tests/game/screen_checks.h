#pragma once
// What a player sees of the board and the modes, measured on replayed screens.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/replay/replay.h"
#include "machine/video.h"
#include "support/reference_drawing.h"
#include "support/replay_run.h"
#include "support/screen_compare.h"
#include "support/title_reference.h"

namespace glimtok::gametest {

using Picture = machine::VideoMemory;
using testing::ReferenceDrawing;
using testing::RunScript;
using testing::SameScreen;
using testing::ScreenAfter;
using testing::ScreenAtDelay;
using testing::TitleWithFirstLine;

struct CircleSpot {
  char letter;
  int x;
  int y;
};

// Rows of 3, 5 and 7 circles lettered from the top left, centres 35 apart in
// a row and rows 40 apart, the first at (15, 60).
constexpr std::array<CircleSpot, 15> kCircles = [] {
  std::array<CircleSpot, 15> circles{};
  constexpr std::array<int, 3> kRowLengths{3, 5, 7};
  std::size_t next = 0;
  for (int row = 0; row < 3; ++row) {
    for (int index = 0; index < kRowLengths[row]; ++index, ++next) {
      circles[next] = {static_cast<char>('A' + next), 15 + 35 * index, 60 + 40 * row};
    }
  }
  return circles;
}();

constexpr int kOutlineColour = 2;
constexpr int kLabelColour = 1;

// The interleave pattern in colour 4, which shows as 3.
constexpr int InterleaveColour(int x, int y) {
  const bool lit = (y % 2 == 0) ? (x % 4 < 2) : (x % 4 >= 2);
  return lit ? 3 : 0;
}

// Pixels reachable from a circle's centre without crossing its outline's colour;
// empty when the outline is not closed within its 31 by 25 box.
std::vector<std::pair<int, int>> Interior(const Picture& board, const CircleSpot& circle);

// The board picture with the named circles' insides in the interleave pattern.
Picture Shaded(Picture board, std::string_view letters);

// The match picture with the turn box showing the given label alone.
Picture WithTurnLabel(Picture picture, std::string_view label);

// The speaker log of clicks one after another from the given time.
std::vector<std::string> ClickLog(int clicks, int from_ms = 0);

// The speaker log of the end-of-match fanfare from the given time.
std::vector<std::string> FanfareLog(int from_ms);

}  // namespace glimtok::gametest
