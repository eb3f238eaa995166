/*
 * Makes square icon pictures in two ways: small sizes come from host::board_icon, larger ones from
 * a replayed run of the program whose last screen is cropped and scaled. The large path goes
 * through TitleScreen, SquareAroundDrawing and Resample in that order, and MaskableIcon puts what
 * DesktopIcon gives on a black square. No result is kept between calls, so a large icon replays
 * the program again. The scaling is done in integers, without rounding until the last division.
 */
#include "icon/title_icon.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "host/picture/board_icon.h"
#include "host/replay/replay.h"

namespace glimtok::icon {
namespace {

// A monitor shows 320x200 at 4:3, so a pixel's width to its height is 5 to 6.
constexpr int kPixelWidthParts = 5;
constexpr int kPixelHeightParts = 6;

// The source pixels under one output pixel along an axis, with the length of
// each one's share in units of 1/output_size of a source pixel.
struct Footprint {
  int first = 0;
  std::vector<std::uint64_t> shares;
};

// Positions are counted in units of 1/output_size of a source pixel, so the bounds stay whole
// numbers. Reducing 5 pixels to 2 gives shares 2, 2, 1 from pixel 0 and 1, 2, 2 from pixel 2: the
// middle pixel is split, and the shares of one footprint add up to source_size.
std::vector<Footprint> Footprints(int source_size, int output_size) {
  std::vector<Footprint> footprints(static_cast<std::size_t>(output_size));
  for (int out = 0; out < output_size; ++out) {
    const std::int64_t begin = std::int64_t{out} * source_size;
    const std::int64_t end = begin + source_size;
    Footprint& footprint = footprints[static_cast<std::size_t>(out)];
    footprint.first = static_cast<int>(begin / output_size);
    for (std::int64_t source = footprint.first; source * output_size < end; ++source) {
      const std::int64_t low = std::max(source * output_size, begin);
      const std::int64_t high = std::min((source + 1) * output_size, end);
      footprint.shares.push_back(static_cast<std::uint64_t>(high - low));
    }
  }
  return footprints;
}

std::uint32_t Channel(std::uint32_t rgb, int shift) {
  return (rgb >> shift) & 0xFF;
}

}  // namespace

Region SquareAroundDrawing(const machine::Picture& screen) {
  const int width = screen.height * kPixelHeightParts / kPixelWidthParts;
  int left = screen.width;
  // right is one past the last drawn column. With nothing drawn, left stays above right and the
  // middle of the screen is used.
  int right = 0;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      if (screen.at(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
    }
  }
  const int centre = left < right ? (left + right) / 2 : screen.width / 2;
  // The crop slides back inside the screen: on 320x200, a centre of 300 asks for x = 180 and gets
  // 80. The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  const int x = std::clamp(centre - width / 2, 0, std::max(0, screen.width - width));
  return {x, 0, std::min(width, screen.width), screen.height};
}

machine::Picture Resample(const machine::Picture& screen, const Region& region, int size) {
  const auto columns = Footprints(region.width, size);
  const auto rows = Footprints(region.height, size);
  // The weights under one icon pixel add up to exactly this, so it is the divisor of the mean.
  const auto area = static_cast<std::uint64_t>(region.width) * region.height;
  machine::Picture icon{size, size,
                        std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
  for (int oy = 0; oy < size; ++oy) {
    const Footprint& row = rows[static_cast<std::size_t>(oy)];
    for (int ox = 0; ox < size; ++ox) {
      const Footprint& column = columns[static_cast<std::size_t>(ox)];
      std::uint64_t sums[3] = {0, 0, 0};
      for (std::size_t j = 0; j < row.shares.size(); ++j) {
        for (std::size_t i = 0; i < column.shares.size(); ++i) {
          const std::uint32_t rgb = screen.at(region.x + column.first + static_cast<int>(i),
                                              region.y + row.first + static_cast<int>(j));
          const std::uint64_t weight = row.shares[j] * column.shares[i];
          for (int c = 0; c < 3; ++c) sums[c] += weight * Channel(rgb, 16 - 8 * c);
        }
      }
      std::uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        // Adding half the area rounds to the nearest value. A sum is at most 255 * area, so the
        // result stays within 8 bits and cannot spill into the next channel.
        rgb |= static_cast<std::uint32_t>((sums[c] + area / 2) / area) << (16 - 8 * c);
      }
      icon.rgb[static_cast<std::size_t>(oy) * size + ox] = rgb;
    }
  }
  return icon;
}

machine::Picture TitleScreen() {
  const replay::ReplayResult run = replay::run_replay({});
  // A run that ended otherwise, or in another video mode, has no title to show; its standard error
  // goes into the exception.
  if (!run.script_ended || run.final_screen.video.mode != machine::VideoMode::Graphics320) {
    throw std::runtime_error("the program did not stop at the title menu: " + run.standard_error);
  }
  return machine::render_picture(run.final_screen.video);
}

machine::Picture TitleIcon(int size) {
  const machine::Picture screen = TitleScreen();
  return Resample(screen, SquareAroundDrawing(screen), size);
}

machine::Picture DesktopIcon(int size) {
  return size <= kLargestBoardIcon ? host::board_icon(size) : TitleIcon(size);
}

machine::Picture MaskableIcon(int size) {
  // 80 % rounded to the nearest pixel: 192 gives 154, and 1 still gives 1. The inner size decides
  // between circles and title, so the circles last up to an outer size of 60.
  const machine::Picture inner = DesktopIcon((size * 4 + 2) / 5);
  machine::Picture icon{size, size, std::vector<std::uint32_t>(std::size_t(size) * size, 0)};
  // An odd remainder leaves the extra black pixel on the right and at the bottom.
  const int left = (size - inner.width) / 2;
  const int top = (size - inner.height) / 2;
  for (int y = 0; y < inner.height; ++y) {
    for (int x = 0; x < inner.width; ++x) {
      icon.rgb[std::size_t(top + y) * size + left + x] = inner.at(x, y);
    }
  }
  return icon;
}

}  // namespace glimtok::icon
