// The drawing operations: lines, circles and the flood fill.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "graphics/graph.h"
#include "palette.h"
#include "raster.h"
#include "row_scan.h"

namespace glimtok::graphics {
namespace {

// The aspect ratio of a CGA pixel in units of 1/10000, applied to vertical radii.
constexpr int kAspectRatio = 8333;
constexpr int kAspectUnit = 10000;

constexpr auto kSolidRows = [] {
  std::array<std::array<std::uint8_t, machine::kGraphicsWidth>, kMaxColor + 1> rows{};
  for (std::size_t color = 0; color < rows.size(); ++color) {
    rows[color].fill(static_cast<std::uint8_t>(color));
  }
  return rows;
}();

}  // namespace

void Graph::line(int x1, int y1, int x2, int y2) {
  require_open();
  const int dx = viewport_.left;
  const int dy = viewport_.top;
  // A line wholly beyond one edge leaves nothing to walk.
  const bool beyond = (x1 + dx < viewport_.left && x2 + dx < viewport_.left) ||
                      (x1 + dx > viewport_.right && x2 + dx > viewport_.right) ||
                      (y1 + dy < viewport_.top && y2 + dy < viewport_.top) ||
                      (y1 + dy > viewport_.bottom && y2 + dy > viewport_.bottom);
  if (!beyond && y1 == y2 && x1 <= x2) {
    // The frames' rules, drawn again at every step: a run of one row.
    put_run(y1 + dy, std::max(x1 + dx, viewport_.left), std::min(x2 + dx, viewport_.right),
            kSolidRows[static_cast<std::size_t>(color_)].data());
  } else if (!beyond) {
    rasterise_line(x1 + dx, y1 + dy, x2 + dx, y2 + dy,
                   [this](int x, int y) { put_pixel(x, y, color_); });
  }
  finish_drawing();
}

void Graph::circle(int x, int y, int radius) {
  require_open();
  const int radius_y = static_cast<int>(std::int64_t{radius} * kAspectRatio / kAspectUnit);
  rasterise_ellipse(x + viewport_.left, y + viewport_.top, radius, radius_y,
                    [this](int px, int py) { put_pixel(px, py, color_); });
  finish_drawing();
}

void Graph::floodfill(int x, int y, int border) {
  require_open();
  border = clamp_color(border);
  x += viewport_.left;
  y += viewport_.top;
  if (!viewport_.contains(x, y) || machine_.video.pixel(x, y) == border) return;
  const std::uint8_t* pixels = machine_.video.pixels.data();
  const FloodAlike alike{x, y, border, fill_.pattern, fill_.color};
  if (flood_memory_.unchanged(alike, pixels)) return;
  const PixelBox taken = flood_by_runs(x, y, static_cast<std::uint8_t>(border));
  const PixelBox around{
      std::max(taken.left - 1, viewport_.left), std::max(taken.top - 1, viewport_.top),
      std::min(taken.right + 1, viewport_.right), std::min(taken.bottom + 1, viewport_.bottom)};
  flood_memory_.remember(alike, around, pixels);
  finish_drawing();
}

// Scanline fill. Membership is decided by the picture as it was: a pixel is
// taken once, before it is painted, so a fill pattern that paints the border
// colour neither stops nor feeds the fill. Every run taken is then a whole
// stretch of a row between border pixels (or the viewport's edges), taken or
// not as a whole: a stretch is found by its border alone, and one stamp tells
// whether it is taken. A stretch painted already may hold border colour now,
// but only ever beside its own stamps.
PixelBox Graph::flood_by_runs(int x, int y, std::uint8_t border) {
  if (flood_stamps_.empty() || ++flood_stamp_ == 0) {
    flood_stamps_.assign(machine::kGraphicsPixelCount, 0);
    flood_stamp_ = 1;
  }
  const std::uint8_t* pixels = machine_.video.pixels.data();
  std::uint8_t* stamps = flood_stamps_.data();
  // A seed at the first pixel of each stretch not yet taken, from left to right.
  auto push_seeds = [&](const FloodRun& from, int next, int left, int right) {
    const std::ptrdiff_t row_start = std::ptrdiff_t{next} * machine::kGraphicsWidth;
    const std::uint8_t* row = pixels + row_start;
    const std::uint8_t* row_stamps = stamps + row_start;
    for (int at = first_where(row, left, right, border, false); at <= right;
         at = first_where(row, at, right, border, false)) {
      if (row_stamps[at] != flood_stamp_) flood_seeds_.push_back({{at, next}, from});
      at = first_where(row, at, right, border, true);
    }
  };
  flood_seeds_.assign(1, FloodSeed{{x, y}, {-1, 0, -1}});
  PixelBox taken{x, y, x, y};
  while (!flood_seeds_.empty()) {
    const FloodSeed seed = flood_seeds_.back();
    flood_seeds_.pop_back();
    const int row_start = seed.at.y * machine::kGraphicsWidth;
    if (stamps[row_start + seed.at.x] == flood_stamp_) continue;
    const std::uint8_t* row = pixels + row_start;
    const FloodRun run{seed.at.y, last_where(row, seed.at.x - 1, viewport_.left, border, true) + 1,
                       first_where(row, seed.at.x + 1, viewport_.right, border, true) - 1};
    const int length = run.right - run.left + 1;
    std::memset(stamps + row_start + run.left, flood_stamp_, static_cast<std::size_t>(length));
    put_run(run.y, run.left, run.right, fill_rows_[run.y & 7].data());
    taken = {std::min(taken.left, run.left), std::min(taken.top, run.y),
             std::max(taken.right, run.right), std::max(taken.bottom, run.y)};
    for (int next : {run.y - 1, run.y + 1}) {
      if (next < viewport_.top || next > viewport_.bottom) continue;
      if (next != seed.from.y) {
        push_seeds(run, next, run.left, run.right);
        continue;
      }
      // The run that pushed this seed is taken whole: another can start only beyond its ends.
      push_seeds(run, next, run.left, std::min(run.right, seed.from.left - 1));
      push_seeds(run, next, std::max(run.left, seed.from.right + 1), run.right);
    }
  }
  return taken;
}

}  // namespace glimtok::graphics
