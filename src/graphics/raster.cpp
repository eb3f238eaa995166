// The drawing operations: lines, circles and the flood fill.

#include <cstdint>

#include "graphics/graph.h"
#include "palette.h"
#include "raster.h"

namespace glimtok::graphics {
namespace {

// The aspect ratio of a CGA pixel in units of 1/10000, applied to vertical radii.
constexpr int kAspectRatio = 8333;
constexpr int kAspectUnit = 10000;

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
  if (!beyond) {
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

// Scanline fill. Membership is decided by the picture as it was: a pixel is
// taken once, before it is painted, so a fill pattern that paints the border
// colour neither stops nor feeds the fill.
void Graph::floodfill(int x, int y, int border) {
  require_open();
  border = clamp_color(border);
  x += viewport_.left;
  y += viewport_.top;
  const auto& video = machine_.video;
  if (!viewport_.contains(x, y) || video.pixel(x, y) == border) return;

  if (flood_stamps_.empty() || ++flood_stamp_ == 0) {
    flood_stamps_.assign(machine::kGraphicsPixelCount, 0);
    flood_stamp_ = 1;
  }
  const std::uint32_t stamp = flood_stamp_;
  auto takeable = [&](int px, int py) {
    return flood_stamps_[py * machine::kGraphicsWidth + px] != stamp &&
           video.pixel(px, py) != border;
  };
  flood_seeds_.assign(1, Point{x, y});
  while (!flood_seeds_.empty()) {
    const Point seed = flood_seeds_.back();
    flood_seeds_.pop_back();
    if (!takeable(seed.x, seed.y)) continue;
    int left = seed.x;
    while (left > viewport_.left && takeable(left - 1, seed.y)) --left;
    int right = seed.x;
    while (right < viewport_.right && takeable(right + 1, seed.y)) ++right;
    for (int px = left; px <= right; ++px) {
      flood_stamps_[seed.y * machine::kGraphicsWidth + px] = stamp;
      put_pixel(px, seed.y, fill_color_at(px, seed.y));
    }
    for (int row : {seed.y - 1, seed.y + 1}) {
      if (row < viewport_.top || row > viewport_.bottom) continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const bool take = takeable(px, row);
        if (take && !in_run) flood_seeds_.push_back({px, row});
        in_run = take;
      }
    }
  }
  finish_drawing();
}

}  // namespace glimtok::graphics
