/*
 * Draws the icon by supersampling: board_icon asks colour_at for the colour at 16 points in each
 * pixel and stores their mean, which smooths the circles' edges. The geometry is in fractions of
 * the side, so one description serves every size.
 */
#include "host/picture/board_icon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace glimtok::host {
namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kMagenta = 0xAA00AA;
constexpr std::uint32_t kGrey = 0xAAAAAA;
constexpr int kSamplesPerSide = 4;

// The colour at a point (in pixels) of an icon of the side given.
std::uint32_t colour_at(double x, double y, double side) {
  const double radius = kIconCircleDiameter * side / 2;
  // At least a pixel wide, so that a ring shows at 16 pixels.
  const double ring = std::max(1.0, side / 20);
  const double stripe = std::max(1.0, std::round(side / 16));
  // The circles do not overlap, so the first that contains the point decides. Squared distances
  // spare a square root.
  for (const IconCircle& circle : kIconCircles) {
    const double dx = x - circle.x * side;
    const double dy = y - circle.y * side;
    const double squared = dx * dx + dy * dy;
    if (squared > radius * radius) continue;
    if (squared > (radius - ring) * (radius - ring)) return kMagenta;
    if (!circle.shaded) return kBlack;
    // Points of equal x + y share a stripe, so the hatching runs diagonally. At size 64 a stripe
    // spans 4 units of x + y.
    return static_cast<long>(std::floor((x + y) / stripe)) % 2 == 0 ? kGrey : kMagenta;
  }
  return kBlack;
}

}  // namespace

machine::Picture board_icon(int size) {
  machine::Picture icon{size, size,
                        std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
  constexpr int kSamples = kSamplesPerSide * kSamplesPerSide;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      int sums[3] = {0, 0, 0};
      for (int sy = 0; sy < kSamplesPerSide; ++sy) {
        for (int sx = 0; sx < kSamplesPerSide; ++sx) {
          const std::uint32_t rgb =
              colour_at(px + (sx + 0.5) / kSamplesPerSide, py + (sy + 0.5) / kSamplesPerSide, size);
          for (int c = 0; c < 3; ++c) sums[c] += static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF);
        }
      }
      std::uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        // Adding half the sample count rounds to nearest: three samples of 170 sum to 510 and give
        // 32, not 31.
        rgb |= static_cast<std::uint32_t>((sums[c] + kSamples / 2) / kSamples) << (16 - 8 * c);
      }
      icon.rgb[static_cast<std::size_t>(py) * size + px] = rgb;
    }
  }
  return icon;
}

}  // namespace glimtok::host
