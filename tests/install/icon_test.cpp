// The desktop icon: the title screen, whole and undistorted, reduced by area.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/picture/board_icon.h"
#include "icon/title_icon.h"

namespace glimtok::icon {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

// The mean of one channel over a part of a picture, in 1/256 steps of a level.
std::uint64_t MeanChannel(const machine::Picture& picture, const Region& region, int shift) {
  std::uint64_t sum = 0;
  for (int y = region.y; y < region.y + region.height; ++y) {
    for (int x = region.x; x < region.x + region.width; ++x) {
      sum += (picture.at(x, y) >> shift) & 0xFF;
    }
  }
  return sum * 256 / (static_cast<std::uint64_t>(region.width) * region.height);
}

TEST(TitleIcon, ShowsAllOfTheTitleAsASquareOnAFourByThreeScreen) {
  const machine::Picture screen = TitleScreen();
  const Region square = SquareAroundDrawing(screen);
  // A screen pixel is 5/6 as wide as tall on the monitor.
  EXPECT_EQ(square.width * 5, square.height * 6);
  EXPECT_EQ(square.height, screen.height);
  int drawn = 0;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      if (screen.at(x, y) == 0) continue;
      ++drawn;
      EXPECT_TRUE(x >= square.x && x < square.x + square.width) << "cut off at " << x << "," << y;
    }
  }
  EXPECT_GT(drawn, 1000);
}

TEST(TitleIcon, KeepsTheColoursOfTheTitleAtEverySize) {
  const machine::Picture screen = TitleScreen();
  const Region square = SquareAroundDrawing(screen);
  for (const int size : {48, 64, 128, 256}) {
    const machine::Picture icon = TitleIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    for (const int shift : {0, 8, 16}) {
      // Each icon pixel is rounded to a whole level, so the means differ by half a level at most.
      const auto screen_mean = static_cast<std::int64_t>(MeanChannel(screen, square, shift));
      const auto icon_mean =
          static_cast<std::int64_t>(MeanChannel(icon, {0, 0, size, size}, shift));
      EXPECT_LE(std::abs(screen_mean - icon_mean), 128) << "size " << size << " shift " << shift;
    }
  }
}

TEST(Resample, GivesAPixelOnAnEdgeTheShareOfEachSideUnderIt) {
  // White left of column 100: at 64 pixels across, an icon pixel covers 3.75 screen
  // pixels, and pixel 26 covers 97.5 to 101.25, two thirds of it white.
  machine::Picture screen{240, 200, std::vector<std::uint32_t>(240 * 200)};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 100; ++x) screen.rgb[y * 240 + x] = kWhite;
  }
  const machine::Picture icon = Resample(screen, {0, 0, 240, 200}, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t expected = x < 26 ? kWhite : x == 26 ? 0xAAAAAA : 0x000000;
      ASSERT_EQ(icon.at(x, y), expected) << x << "," << y;
    }
  }
}

std::uint32_t Red(std::uint32_t rgb) {
  return rgb >> 16;
}
std::uint32_t Green(std::uint32_t rgb) {
  return (rgb >> 8) & 0xFF;
}
std::uint32_t Blue(std::uint32_t rgb) {
  return rgb & 0xFF;
}

TEST(DesktopIcon, ShowsFreeCirclesAsRingsAndShadedOnesFilledAtEverySmallSize) {
  for (const int size : {16, 24, 32, 48}) {
    const machine::Picture icon = DesktopIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    int free = 0;
    int shaded = 0;
    for (const host::IconCircle& circle : host::kIconCircles) {
      const int x = static_cast<int>(circle.x * size);
      const int y = static_cast<int>(circle.y * size);
      const std::uint32_t centre = icon.at(x, y);
      if (circle.shaded) {
        ++shaded;
        EXPECT_GE(Red(centre), 0x80u) << "a shaded circle's centre at " << size;
      } else {
        ++free;
        EXPECT_EQ(centre, 0u) << "a free circle's centre at " << size;
      }
      // Its left edge is the board's magenta ring, whole pixels of it from 16 pixels up.
      const int edge = static_cast<int>((circle.x - host::kIconCircleDiameter / 2) * size + 0.5);
      bool ring = false;
      for (const int at : {edge - 1, edge, edge + 1}) {
        const std::uint32_t rgb = icon.at(at, y);
        ring = ring || (Red(rgb) >= 0x60 && Green(rgb) < Red(rgb) / 2);
      }
      EXPECT_TRUE(ring) << "no ring left of " << x << "," << y << " at " << size;
    }
    EXPECT_EQ(free, 3);
    EXPECT_EQ(shaded, 3);
    // The corners are the screen's black, and every pixel a mix of the game's black,
    // magenta and grey.
    EXPECT_EQ(icon.at(0, 0), 0u);
    EXPECT_EQ(icon.at(size - 1, size - 1), 0u);
    for (const std::uint32_t rgb : icon.rgb) {
      ASSERT_EQ(Red(rgb), Blue(rgb)) << size;
      ASSERT_LE(Green(rgb), Red(rgb)) << size;
      ASSERT_LE(Red(rgb), 0xAAu) << size;
    }
  }
}

TEST(DesktopIcon, IsTheTitleScreenFromSixtyFourPixelsUp) {
  for (const int size : {64, 128}) {
    EXPECT_EQ(DesktopIcon(size).rgb, TitleIcon(size).rgb) << size;
  }
}

TEST(MaskableIcon, IsTheDesktopIconOfFourFifthsTheSizeInTheMiddleOfBlack) {
  // 410 of 512 pixels: a launcher's circle of the full size keeps all of it.
  const machine::Picture icon = MaskableIcon(512);
  const machine::Picture inner = DesktopIcon(410);
  ASSERT_EQ(icon.width, 512);
  ASSERT_EQ(icon.height, 512);
  int wrong = 0;
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      const bool inside = x >= 51 && x < 461 && y >= 51 && y < 461;
      wrong += icon.at(x, y) != (inside ? inner.at(x - 51, y - 51) : 0u);
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace glimtok::icon
