// The picture in the window: 4:3, letterboxed in black, each source pixel's
// centre in its own colour, whole multiples pure nearest neighbour.

#include "host/picture/scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "machine/display.h"

namespace glimtok::host {

void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "(" << rect.x << ", " << rect.y << ") " << rect.width << "x" << rect.height;
}

namespace {

constexpr std::uint32_t kGarbage = 0x00DEAD42;

// A picture in the adapter's colours, every pixel chosen at random.
machine::Picture random_picture(int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  machine::Picture picture{width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    picture.rgb.push_back(machine::kTextPalette[random() % machine::kTextPalette.size()]);
  }
  return picture;
}

struct Canvas {
  int width;
  int height;
  int pitch;
  std::vector<std::uint32_t> pixels;

  Canvas(int w, int h) : width(w), height(h), pitch(w + 7), pixels(pitch * h, kGarbage) {}
  Target target() { return {pixels.data(), width, height, pitch}; }
  std::uint32_t at(int x, int y) const { return pixels[y * pitch + x]; }
};

// Where the centre of a source pixel lands in the window.
int centre(int area_start, int area_size, int source_size, int index) {
  return area_start + (2 * index + 1) * area_size / (2 * source_size);
}

TEST(Letterbox, IsTheLargestCentredFourByThreeRectangle) {
  struct Case {
    int width, height;
    Rect area;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},   {1280, 720, {160, 0, 960, 720}},
      {800, 800, {0, 100, 800, 600}}, {1920, 1080, {240, 0, 1440, 1080}},
      {1001, 751, {0, 0, 1001, 750}}, {1000, 500, {167, 0, 666, 500}},
      {320, 240, {0, 0, 320, 240}},   {2560, 1600, {213, 0, 2133, 1600}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(letterbox(c.width, c.height), c.area) << c.width << "x" << c.height;
  }
}

struct SizeCase {
  int source_width;
  int source_height;
  int window_width;
  int window_height;
};

void PrintTo(const SizeCase& size, std::ostream* out) {
  *out << size.source_width << "x" << size.source_height << " in " << size.window_width << "x"
       << size.window_height;
}

class ScaledPicture : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScaledPicture, ShowsEachSourcePixelAtItsCentreWithBlackAround) {
  const SizeCase& size = GetParam();
  const machine::Picture picture = random_picture(size.source_width, size.source_height, 7);
  Canvas canvas(size.window_width, size.window_height);
  Scaler scaler;
  const RowSpan rows = scaler.scale(picture, canvas.target());
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.end, size.window_height);

  const Rect area = letterbox(size.window_width, size.window_height);
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int wx = centre(area.x, area.width, picture.width, x);
      const int wy = centre(area.y, area.height, picture.height, y);
      if (canvas.at(wx, wy) != picture.at(x, y) && ++wrong <= 5) {
        ADD_FAILURE() << "source (" << x << ", " << y << ") at (" << wx << ", " << wy << ")";
      }
    }
  }
  EXPECT_EQ(wrong, 0);

  int not_black = 0;
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const bool inside =
          x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
      if (!inside && canvas.at(x, y) != 0) ++not_black;
      if (inside && canvas.at(x, y) == kGarbage) ++not_black;
    }
  }
  EXPECT_EQ(not_black, 0) << "pixels outside the picture not black, or inside not drawn";
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, ScaledPicture,
    // Sizes where a source pixel spans at least two window pixels each way,
    // or a whole or one and a half times one: the default sizes among them.
    ::testing::Values(SizeCase{320, 200, 640, 480}, SizeCase{320, 200, 960, 720},
                      SizeCase{320, 200, 1280, 960}, SizeCase{320, 200, 1920, 1080},
                      SizeCase{320, 200, 1000, 500}, SizeCase{320, 200, 700, 900},
                      SizeCase{320, 200, 3840, 2160}, SizeCase{640, 200, 640, 480},
                      SizeCase{640, 200, 960, 720}, SizeCase{640, 200, 1280, 960},
                      SizeCase{640, 200, 1366, 1024}, SizeCase{640, 200, 1920, 1200},
                      SizeCase{640, 200, 2560, 1440}),
    [](const auto& info) {
      const SizeCase& s = info.param;
      return std::to_string(s.source_width) + "x" + std::to_string(s.source_height) + "_in_" +
             std::to_string(s.window_width) + "x" + std::to_string(s.window_height);
    });

TEST(Scaling, AtAWholeMultipleIsPureNearestNeighbour) {
  // 1600x1200 is 5 times 320 across and 6 times 200 down.
  const machine::Picture picture = random_picture(320, 200, 11);
  Canvas canvas(1600, 1200);
  Scaler scaler;
  scaler.scale(picture, canvas.target());
  int wrong = 0;
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      if (canvas.at(x, y) != picture.at(x / 5, y / 6)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Scaling, BlendsOnlyAtTheSeamBetweenTwoPixels) {
  // Black and white columns: any output pixel between the two colours lies
  // within a seam, so every output column has at most one grey per seam.
  machine::Picture picture{320, 200, std::vector<std::uint32_t>(320 * 200)};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) picture.rgb[y * 320 + x] = (x % 2) ? 0xFFFFFF : 0x000000;
  }
  Canvas canvas(1000, 750);
  Scaler scaler;
  scaler.scale(picture, canvas.target());
  int greys = 0;
  for (int x = 0; x < canvas.width; ++x) {
    const std::uint32_t pixel = canvas.at(x, 375);
    if (pixel != 0 && pixel != 0xFFFFFF) ++greys;
  }
  // 1000 columns for 320 pixels: 319 seams, each blended over at most one column.
  EXPECT_LE(greys, 319);
  // A grey has equal channels: blending never shifts the hue.
  for (int x = 0; x < canvas.width; ++x) {
    const std::uint32_t pixel = canvas.at(x, 375);
    EXPECT_EQ(pixel & 0xFF, (pixel >> 8) & 0xFF);
    EXPECT_EQ(pixel & 0xFF, (pixel >> 16) & 0xFF);
  }
}

TEST(Scaling, RedrawsOnlyTheRowsOfAChangeAndTheSameAsAFreshDraw) {
  machine::Picture before = random_picture(640, 200, 3);
  machine::Picture after = before;
  // The text cursor's two scan lines in one cell.
  for (int y = 198; y < 200; ++y) {
    for (int x = 8; x < 16; ++x) after.rgb[y * 640 + x] = 0xAAAAAA;
  }
  Canvas incremental(1280, 960);
  Scaler scaler;
  scaler.scale(before, incremental.target());
  const RowSpan rows = scaler.scale(after, incremental.target());

  Canvas fresh(1280, 960);
  Scaler fresh_scaler;
  fresh_scaler.scale(after, fresh.target());
  EXPECT_EQ(incremental.pixels, fresh.pixels);
  // Source rows 198 and 199 cover window rows 950.4 to 960.
  EXPECT_GE(rows.first, 945);
  EXPECT_EQ(rows.end, 960);

  const RowSpan nothing = scaler.scale(after, incremental.target());
  EXPECT_TRUE(nothing.empty());
}

// A text screen as a game leaves it, the cursor blinking and moving between
// cells while shown: after every present the window holds what a fresh draw of
// that picture gives, at whole and uneven scales alike.
class BlinkingCursor : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(BlinkingCursor, LeavesTheWindowAsAFreshDrawAfterEveryPresent) {
  const auto [width, height] = GetParam();
  machine::VideoMemory video;
  const std::string lines[] = {"Thanks for playing!", "Join the revolution", "more to come..."};
  for (int row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < lines[row].size(); ++column) {
      video.cell(row, static_cast<int>(column)) = {static_cast<std::uint8_t>(lines[row][column]),
                                                   static_cast<std::uint8_t>(0x07 + row)};
    }
  }
  struct Step {
    machine::Cursor cursor;
    bool on;
  };
  const Step steps[] = {
      {{5, 0}, false},  {{5, 0}, true},   {{5, 0}, false},  {{5, 0}, true},    {{5, 1}, true},
      {{6, 1}, true},   {{6, 1}, false},  {{24, 79}, true}, {{24, 79}, false}, {{0, 79}, true},
      {{12, 40}, true}, {{13, 41}, true}, {{2, 5}, true},   {{2, 5}, false},   {{5, 0}, true},
  };
  Canvas canvas(width, height);
  Scaler scaler;
  for (const Step& step : steps) {
    video.cursor = step.cursor;
    const machine::Picture picture = machine::render_picture(video, step.on);
    scaler.scale(picture, canvas.target());
    Canvas fresh(width, height);
    Scaler fresh_scaler;
    fresh_scaler.scale(picture, fresh.target());
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) wrong += canvas.at(x, y) != fresh.at(x, y);
    }
    EXPECT_EQ(wrong, 0) << "cursor at " << step.cursor.row << "," << step.cursor.column
                        << (step.on ? " shown" : " hidden");
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, BlinkingCursor,
                         ::testing::Values(std::pair{640, 480}, std::pair{960, 720},
                                           std::pair{1280, 960}, std::pair{1280, 1024},
                                           std::pair{1366, 768}, std::pair{1000, 700},
                                           std::pair{1001, 751}, std::pair{853, 479},
                                           std::pair{1920, 1080}, std::pair{333, 257}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

TEST(Scaling, ANewModeOrSizeRedrawsEverything) {
  Canvas canvas(960, 720);
  Scaler scaler;
  scaler.scale(random_picture(640, 200, 5), canvas.target());
  const machine::Picture graphics = random_picture(320, 200, 6);
  const RowSpan rows = scaler.scale(graphics, canvas.target());
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.end, 720);
  Canvas fresh(960, 720);
  Scaler fresh_scaler;
  fresh_scaler.scale(graphics, fresh.target());
  EXPECT_EQ(canvas.pixels, fresh.pixels);

  Canvas wider(1280, 720);
  const RowSpan resized = scaler.scale(graphics, wider.target());
  EXPECT_EQ(resized.end - resized.first, 720);
  EXPECT_EQ(wider.at(0, 0), 0u);
  EXPECT_EQ(wider.at(1279, 719), 0u);
}

// A pointer's place in the window, back through the letterbox to the picture's
// pixels: the bars around it are no place on it.
TEST(PicturePoint, MapsTheWindowBackThroughTheLetterbox) {
  struct Case {
    int window_width;
    int window_height;
    double x;
    double y;
    std::optional<PicturePoint> point;
  };
  // 1280x720: the picture is 960x720 from x = 160, three window pixels a source pixel across.
  const Case cases[] = {
      {1280, 720, 160.0, 0.0, PicturePoint{0, 0}},
      {1280, 720, 160.0 + 50.5 * 3, 100.5 * 3.6, PicturePoint{50.5, 100.5}},
      {1280, 720, 1119.9, 719.9, PicturePoint{(1119.9 - 160) / 3, 719.9 / 3.6}},
      {1280, 720, 159.9, 360.0, std::nullopt},
      {1280, 720, 1120.0, 360.0, std::nullopt},
      // 640x960: 640x480 from y = 240.
      {640, 960, 320.0, 239.9, std::nullopt},
      {640, 960, 320.0, 240.0 + 480 / 2.0, PicturePoint{160, 100}},
      {640, 960, 320.0, 720.0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto point =
        picture_point(letterbox(c.window_width, c.window_height), c.x, c.y, 320, 200);
    ASSERT_EQ(point.has_value(), c.point.has_value()) << c.x << "," << c.y;
    if (!point) continue;
    EXPECT_NEAR(point->x, c.point->x, 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(point->y, c.point->y, 1e-9) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace glimtok::host
