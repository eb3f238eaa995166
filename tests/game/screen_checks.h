#pragma once
// What a player sees of the board and the modes, measured on replayed screens.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "graphics/graph.h"
#include "host/replay/replay.h"
#include "machine/video.h"
#include "support/recording_host.h"

namespace glimtok::gametest {

using Picture = machine::VideoMemory;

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

// Runs the program on the replay host with a key script.
replay::ReplayResult Replay(std::string_view script);

// The screen at the program's last key read, where the script ran out.
Picture ScreenAfter(std::string_view script);

// The screen at the start of the delay that began at the given virtual time.
Picture ScreenAtDelay(const replay::ReplayResult& result, std::uint64_t virtual_ms);

// Pixels reachable from a circle's centre without crossing its outline's colour;
// empty when the outline is not closed within its 31 by 25 box.
std::vector<std::pair<int, int>> Interior(const Picture& board, const CircleSpot& circle);

// The board picture with the named circles' insides in the interleave pattern.
Picture Shaded(Picture board, std::string_view letters);

// The match picture with the turn box showing the given label alone.
Picture WithTurnLabel(Picture picture, std::string_view label);

// The title screen as at start-up, its first line in the given colour.
Picture TitleWithFirstLine(int colour);

// Pixel-exact comparison, reporting where the screens differ.
::testing::AssertionResult SameScreen(const Picture& actual, const Picture& expected);

// The speaker log of clicks one after another from the given time.
std::vector<std::string> ClickLog(int clicks, int from_ms = 0);

// The speaker log of the end-of-match fanfare from the given time.
std::vector<std::string> FanfareLog(int from_ms);

// The graphics library, opened and with the program's fonts, drawing on a copy of a picture.
class Reference {
 public:
  explicit Reference(const Picture& start);
  graphics::Graph& graph() { return graph_; }
  Picture picture() const { return host_.machine.video; }

  // Draws a text in a style and colour.
  Reference& text(int font, int size, int colour, int x, int y, std::string_view text);

 private:
  testing::RecordingHost host_;
  console::Console console_{host_.machine};
  graphics::Graph graph_{host_.machine, console_};
};

}  // namespace glimtok::gametest
