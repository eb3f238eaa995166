#pragma once
// The shapes the library draws, as the sequences of pixels that make them up;
// clipping and colour are the caller's.

#include <cstdint>
#include <cstdlib>

namespace glimtok::graphics {

// Bresenham's line, both ends included; the same pixels for the same call.
template <typename Plot>
void rasterise_line(int x1, int y1, int x2, int y2, Plot&& plot) {
  const std::int64_t dx = std::llabs(std::int64_t{x2} - x1);
  const std::int64_t dy = -std::llabs(std::int64_t{y2} - y1);
  const int step_x = x1 < x2 ? 1 : -1;
  const int step_y = y1 < y2 ? 1 : -1;
  std::int64_t error = dx + dy;
  while (true) {
    plot(x1, y1);
    if (x1 == x2 && y1 == y2) return;
    const std::int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y1 += step_y;
    }
  }
}

// The outline of an axis-aligned ellipse by the midpoint method, one quadrant
// mirrored four ways. Each step moves to one of the eight neighbours, so the
// outline is an unbroken 8-connected ring, which no path of 4-steps crosses.
template <typename Plot>
void rasterise_ellipse(int centre_x, int centre_y, int radius_x, int radius_y, Plot&& plot) {
  if (radius_x < 0 || radius_y < 0) return;
  const std::int64_t rx2 = std::int64_t{radius_x} * radius_x;
  const std::int64_t ry2 = std::int64_t{radius_y} * radius_y;
  auto plot4 = [&](std::int64_t x, std::int64_t y) {
    const int dx = static_cast<int>(x);
    const int dy = static_cast<int>(y);
    plot(centre_x + dx, centre_y - dy);
    plot(centre_x - dx, centre_y - dy);
    plot(centre_x + dx, centre_y + dy);
    plot(centre_x - dx, centre_y + dy);
  };

  std::int64_t x = 0;
  std::int64_t y = radius_y;
  plot4(x, y);
  // Where the outline falls by less than a pixel per column, step along x,
  // choosing the row by the midpoint (x + 1, y - 1/2), scaled by 4.
  while (y > 0 && ry2 * x < rx2 * y) {
    const std::int64_t midpoint =
        4 * ry2 * (x + 1) * (x + 1) + rx2 * (2 * y - 1) * (2 * y - 1) - 4 * rx2 * ry2;
    ++x;
    if (midpoint >= 0) --y;
    plot4(x, y);
  }
  // Then step along y, choosing the column by the midpoint (x + 1/2, y - 1).
  while (y > 0) {
    const std::int64_t midpoint =
        ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
    --y;
    if (midpoint < 0) ++x;
    plot4(x, y);
  }
  // A flat ellipse reaches the axis before its end.
  while (x < radius_x) plot4(++x, 0);
}

}  // namespace glimtok::graphics
