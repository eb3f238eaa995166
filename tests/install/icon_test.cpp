// The desktop icon: the title screen, whole and undistorted, reduced by area.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

}  // namespace
}  // namespace glimtok::icon
