/*
 * Builds the expected pictures and speaker logs that replay tests compare with real runs. Shaded
 * asks Interior for the pixels of each named circle and paints the pattern there, WithTurnLabel
 * swaps the text in a box, and two builders turn a start time into timestamped log lines. Nothing
 * is shared between calls: the picture functions work on a copy and the rest build a new result.
 */
#include "screen_checks.h"

#include <deque>

namespace glimtok::gametest {
namespace {

constexpr int kBoxLeft = 200, kBoxRight = 300, kBoxTop = 70, kBoxBottom = 100;

}  // namespace

std::vector<std::pair<int, int>> Interior(const Picture& board, const CircleSpot& circle) {
  std::vector<std::pair<int, int>> inside;
  std::array<std::array<bool, 31>, 25> seen{};
  std::deque<std::pair<int, int>> open{{circle.x, circle.y}};
  // Box coordinates put the centre at column 15, row 12. Marking it before the walk keeps it from
  // being queued a second time by a neighbour.
  seen[12][15] = true;
  while (!open.empty()) {
    const auto [x, y] = open.front();
    open.pop_front();
    inside.emplace_back(x, y);
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      const int col = nx - circle.x + 15, row = ny - circle.y + 12;
      // Cells on the box edge are tested but never queued, so the walk stays inside columns 1 to
      // 29 and rows 1 to 23.
      if (col <= 0 || col >= 30 || row <= 0 || row >= 24) {
        if (board.pixel(nx, ny) != kOutlineColour) return {};  // leaks out of its box
        continue;
      }
      if (seen[row][col] || board.pixel(nx, ny) == kOutlineColour) continue;
      seen[row][col] = true;
      open.emplace_back(nx, ny);
    }
  }
  return inside;
}

Picture Shaded(Picture board, std::string_view letters) {
  // Regions are measured on the board as passed in. Letters must lie in A to O, since they index
  // kCircles directly.
  const Picture empty = board;
  for (const char letter : letters) {
    for (const auto& [x, y] : Interior(empty, kCircles[letter - 'A'])) {
      board.pixel(x, y) = static_cast<std::uint8_t>(InterleaveColour(x, y));
    }
  }
  return board;
}

Picture WithTurnLabel(Picture picture, std::string_view label) {
  // Clears x 201 to 299 and y 71 to 99, leaving the box's frame as it was.
  for (int y = kBoxTop + 1; y < kBoxBottom; ++y) {
    for (int x = kBoxLeft + 1; x < kBoxRight; ++x) picture.pixel(x, y) = 0;
  }
  return ReferenceDrawing(picture).text({1, 1, 2, 202, 75, label}).picture();
}

std::vector<std::string> ClickLog(int clicks, int from_ms) {
  std::vector<std::string> log;
  for (int click = 0; click < clicks; ++click) {
    // A click starts at the moment the one before it stops: from 0, two clicks log 0, 0, 50, then
    // 50, 50, 100.
    const int at_ms = from_ms + 50 * click;
    log.push_back(std::to_string(at_ms) + " tone 50");
    log.push_back(std::to_string(at_ms) + " delay 50");
    log.push_back(std::to_string(at_ms + 50) + " stop");
  }
  return log;
}

std::vector<std::string> FanfareLog(int from_ms) {
  struct Line {
    int after_ms;
    const char* what;
  };
  constexpr Line kFanfare[] = {
      {0, "tone 600"},   {0, "delay 200"},   {200, "tone 900"}, {200, "delay 100"},
      {300, "stop"},     {300, "delay 200"}, {500, "tone 600"}, {500, "delay 200"},
      {700, "tone 900"}, {700, "delay 400"}, {1100, "stop"},
  };
  std::vector<std::string> log;
  for (const Line& line : kFanfare)
    log.push_back(std::to_string(from_ms + line.after_ms) + " " + line.what);
  return log;
}

}  // namespace glimtok::gametest
