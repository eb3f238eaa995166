/*
 * Checks lines, circles and fills by reading back the pixels they leave. The tests draw through
 * the fixture's Graph, then compare the lit pixels with a listed set, a second drawing or a
 * geometric limit. Colours and fill styles persist between calls, so tests that draw several cases
 * clear or refill the screen in between. The circle tests add a radius parameter and derive the
 * vertical radius from it with integer arithmetic.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

#include "graph_fixture.h"

namespace glimtok::graphics::testing {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

class GraphDrawing : public GraphTest {
 protected:
  PixelSet lit() const {
    PixelSet out;
    for_each_pixel([&](int x, int y) {
      if (pixel(x, y) != 0) out.emplace(x, y);
    });
    return out;
  }
};

TEST_F(GraphDrawing, DrawingColoursAboveThreeShowAsThree) {
  struct Case {
    int given;
    int shown;
  };
  // Moves down a row for each case, so no line is drawn over an earlier one.
  int y = 0;
  for (const Case& c :
       {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 3}, Case{15, 3}, Case{255, 3}}) {
    graph.setcolor(c.given);
    graph.line(0, y, 9, y);
    for (int x = 0; x < 10; ++x) {
      ASSERT_EQ(pixel(x, y), c.shown) << c.given;
    }
    ++y;
  }
}

TEST_F(GraphDrawing, FillColoursAboveThreeShowAsThree) {
  graph.setfillstyle(1, 4);
  // Nothing on the blank screen has border colour 2, so the fill must run all the way to the far
  // corner.
  graph.floodfill(5, 5, 2);
  EXPECT_EQ(pixel(5, 5), 3);
  EXPECT_EQ(pixel(319, 199), 3);
}

TEST_F(GraphDrawing, AFillStyleAboveElevenIsRefusedAndKeepsTheStyle) {
  graph.setfillstyle(9, 2);
  graph.setfillstyle(12, 1);
  EXPECT_EQ(graph.graphresult(), grError);
  graph.floodfill(0, 0, 3);
  // Keeps what the flood painted after the refusal. The same flood with style 9 set afresh must
  // match it, which shows that neither the style nor colour 2 was replaced.
  const Screen kept = screen();
  graph.clearviewport();
  graph.setfillstyle(9, 2);
  graph.floodfill(0, 0, 3);
  EXPECT_TRUE(SamePixels(screen(), kept));
  EXPECT_EQ(pixel(0, 0), 2);
  // Style 9 lights x 0 and 1 on row 0 and leaves x 2 dark, so a solid fill would fail here.
  EXPECT_EQ(pixel(2, 0), 0);
}

TEST_F(GraphDrawing, EmptyAndSolidFills) {
  struct Case {
    int style;
    int color;
    int painted;
  };
  // Style 0 paints 0 whatever colour it is given, and a solid fill in colour 0 does the same.
  for (const Case& c : {Case{0, 3, 0}, Case{1, 2, 2}, Case{1, 0, 0}}) {
    // Starting from 1, which no case paints, exposes any pixel the fill missed, even when the
    // expected result is 0.
    host.machine.video.pixels.fill(1);
    graph.setfillstyle(c.style, c.color);
    graph.floodfill(100, 100, 3);
    EXPECT_EQ(std::count(screen().begin(), screen().end(), c.painted),
              static_cast<long>(screen().size()))
        << c.style;
  }
}

TEST_F(GraphDrawing, EveryFillStyleIsOpaqueAndUsesOnlyItsColours) {
  for (int style = 0; style < 12; ++style) {
    // A leftover 1 means the pattern let the background show through, since only 0 and 2 are
    // allowed afterwards.
    host.machine.video.pixels.fill(1);
    graph.setfillstyle(style, 2);
    graph.floodfill(0, 0, 3);
    for_each_pixel([&](int x, int y) {
      ASSERT_TRUE(pixel(x, y) == 0 || pixel(x, y) == 2) << style;
      // Anchored to the screen, so it repeats every 8 pixels.
      if (x >= 8) {
        // Each pixel is compared with the one 8 to its left, so the chain leads back to the first
        // 8 columns and the whole row is covered.
        ASSERT_EQ(pixel(x, y), pixel(x - 8, y));
      }
      if (y >= 8) {
        ASSERT_EQ(pixel(x, y), pixel(x, y - 8));
      }
    });
  }
}

TEST_F(GraphDrawing, ClearviewportBlanksTheScreenAndKeepsTheFillStyle) {
  graph.setfillstyle(9, 4);
  graph.line(0, 0, 319, 199);
  graph.outtext("ABC");
  graph.clearviewport();
  EXPECT_TRUE(lit().empty());
  // The next text starts at the corner again.
  graph.outtext("A");
  EXPECT_TRUE(SamePixels(screen(), with_bitmap({}, "A", 0, 0, 1, 3)));
  // The fill is still pattern 9, in colour 4 shown as 3.
  graph.clearviewport();
  graph.floodfill(0, 0, 3);
  const Screen kept = screen();
  graph.clearviewport();
  graph.setfillstyle(9, 3);
  graph.floodfill(0, 0, 3);
  EXPECT_TRUE(SamePixels(screen(), kept));
  // Both colours must be present. Otherwise a solid or empty fill on both sides would make the
  // comparison above pass.
  EXPECT_NE(std::count(kept.begin(), kept.end(), 0), 0);
  EXPECT_NE(std::count(kept.begin(), kept.end(), 3), 0);
}

TEST_F(GraphDrawing, LinesIncludeBothEndsAndAreCutAtTheScreenEdges) {
  struct Case {
    int x1, y1, x2, y2;
    PixelSet expected;
  };
  auto row = [](int y, int from, int to) {
    PixelSet s;
    for (int x = from; x <= to; ++x) s.emplace(x, y);
    return s;
  };
  auto column = [](int x, int from, int to) {
    PixelSet s;
    for (int y = from; y <= to; ++y) s.emplace(x, y);
    return s;
  };
  auto diagonal = [](int x, int y, int count) {
    PixelSet s;
    for (int i = 0; i < count; ++i) s.emplace(x + i, y + i);
    return s;
  };
  // Expected sets hold only on-screen pixels. The line from (-5, 5) to (15, 25) goes one down for
  // one right, so it enters at (0, 10) and leaves 16 pixels, up to (15, 25).
  const Case cases[] = {
      {1, 50, 320, 50, row(50, 1, 319)},
      {320, 50, 1, 50, row(50, 1, 319)},
      {5, 7, 5, 7, {{5, 7}}},
      {30, 190, 30, 260, column(30, 190, 199)},
      {-5, 5, 15, 25, diagonal(0, 10, 16)},
      {10, 10, 20, 20, diagonal(10, 10, 11)},
      {-40, -1, 400, -1, {}},
      {320, 0, 400, 199, {}},
  };
  for (const Case& c : cases) {
    graph.clearviewport();
    graph.line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(lit(), c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(GraphDrawing, ASlopedLineIsOnePixelPerStepAlongItsLongerAxis) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // One line is mainly horizontal, one mainly vertical, and two run right to left. The first has
  // steps 47 and 21, so it must light 48 pixels.
  for (const Case& c : {Case{10, 10, 57, 31}, Case{200, 150, 190, 20}, Case{300, 5, 3, 190}}) {
    graph.clearviewport();
    graph.line(c.x1, c.y1, c.x2, c.y2);
    const PixelSet pixels = lit();
    const int dx = c.x2 - c.x1;
    const int dy = c.y2 - c.y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    EXPECT_EQ(static_cast<int>(pixels.size()), steps + 1);
    EXPECT_TRUE(pixels.count({c.x1, c.y1}));
    EXPECT_TRUE(pixels.count({c.x2, c.y2}));
    for (auto [x, y] : pixels) {
      // Within half a pixel of the ideal line, measured along the shorter axis.
      const long cross = std::labs(long{dx} * (y - c.y1) - long{dy} * (x - c.x1));
      // cross divided by steps is the distance from the ideal line along the shorter axis. For the
      // 47 by 21 line at x offset 1, y offset 0 gives 2 * 21 = 42, within 47, while y offset 1
      // gives 2 * 26 = 52 and fails.
      ASSERT_LE(2 * cross, long{steps}) << x << "," << y;
    }
  }
}

class GraphCircle : public GraphDrawing, public ::testing::WithParamInterface<int> {};

TEST_P(GraphCircle, SpansItsRadiiExactlyAndHugsTheEllipse) {
  const int r = GetParam();
  // The division truncates: radius 15 gives 12 and radius 40 gives 33.
  const int ry = r * 8333 / 10000;
  const int cx = 160;
  const int cy = 100;
  graph.setcolor(2);
  graph.circle(cx, cy, r);
  const PixelSet outline = lit();
  for (auto [x, y] : {std::pair{cx - r, cy}, {cx + r, cy}, {cx, cy - ry}, {cx, cy + ry}}) {
    EXPECT_TRUE(outline.count({x, y})) << x << "," << y;
  }
  const long long rx2 = 1LL * r * r;
  const long long ry2 = 1LL * ry * ry;
  for (auto [x, y] : outline) {
    ASSERT_EQ(pixel(x, y), 2);
    const int dx = x - cx;
    const int dy = y - cy;
    ASSERT_LE(std::abs(dx), r);
    ASSERT_LE(std::abs(dy), ry);
    // The pixel's square, in half-pixel units, meets the true ellipse.
    auto nearest = [](int d) { return d == 0 ? 0LL : 2LL * std::abs(d) - 1; };
    // The nearest corner of the pixel must be inside or on the ellipse, and the farthest one
    // outside or on it. Factor 4 matches the half-pixel units. For radius 15 and pixel (15, 0) the
    // corners lie at 29 and 31 against a true 30, so inner is -8496 and outer is 9009.
    const long long inner =
        ry2 * nearest(dx) * nearest(dx) + rx2 * nearest(dy) * nearest(dy) - 4 * rx2 * ry2;
    const long long far_x = 2LL * std::abs(dx) + 1;
    const long long far_y = 2LL * std::abs(dy) + 1;
    const long long outer = ry2 * far_x * far_x + rx2 * far_y * far_y - 4 * rx2 * ry2;
    ASSERT_LE(inner, 0) << dx << "," << dy;
    ASSERT_GE(outer, 0) << dx << "," << dy;
  }
}

TEST_P(GraphCircle, IsClosedAgainstAFloodFromItsCentre) {
  const int r = GetParam();
  const int ry = r * 8333 / 10000;
  const int cx = 161;
  const int cy = 99;
  graph.setcolor(2);
  graph.circle(cx, cy, r);
  // Copied before the flood, so that outline pixels can still be told from those painted later.
  const Screen outline = screen();
  graph.setfillstyle(1, 1);
  graph.floodfill(cx, cy, 2);
  for_each_pixel([&](int x, int y) {
    // Only pixels beyond the bounding box are tested for leaks. A leak of any size would spread
    // over the blank screen and reach them.
    const bool outside = std::abs(x - cx) > r || std::abs(y - cy) > ry;
    if (outside) {
      ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
    }
    if (outline[y * machine::kGraphicsWidth + x] == 2) {
      ASSERT_EQ(pixel(x, y), 2);
    }
  });
  // Radius 2 has a vertical radius of 1 and radius 3 has 2, so the centre is required to be filled
  // from radius 3 upwards.
  if (ry >= 2) {
    EXPECT_EQ(pixel(cx, cy), 1);
  }
}

// Runs from a single point up to 99, whose vertical radius of 82 still fits on the screen around
// both centres used.
INSTANTIATE_TEST_SUITE_P(Radii, GraphCircle,
                         ::testing::Values(0, 1, 2, 3, 4, 5, 7, 10, 15, 16, 20, 33, 47, 64, 81,
                                           99));

TEST_F(GraphDrawing, CirclesAreCutAtTheScreenEdges) {
  graph.circle(0, 0, 15);
  graph.circle(319, 199, 40);
  for (auto [x, y] : lit()) {
    // A pixel that wrapped round to the opposite edge would fall outside both corner areas. The
    // vertical limits are the truncated radii 12 and 33.
    const bool near_origin = x <= 15 && y <= 12;
    const bool near_corner = x >= 279 && y >= 199 - 33;
    ASSERT_TRUE(near_origin || near_corner) << x << "," << y;
  }
  EXPECT_EQ(pixel(15, 0), 3);
  EXPECT_EQ(pixel(0, 12), 3);
  EXPECT_EQ(pixel(279, 199), 3);
  EXPECT_EQ(pixel(319, 199 - 33), 3);
}

TEST_F(GraphDrawing, DrawingThatChangesPixelsTellsTheHostToPresent) {
  auto& video = host.machine.video;
  const std::uint64_t before_line = video.generation;
  graph.line(0, 0, 5, 0);
  EXPECT_GT(video.generation, before_line);
  const std::uint64_t before_again = video.generation;
  graph.line(0, 0, 5, 0);
  // The seed lies on the line just drawn, whose colour 3 is also the border, so the flood paints
  // nothing. Neither this nor the repeated line may advance the counter.
  graph.floodfill(0, 0, 3);
  EXPECT_EQ(video.generation, before_again);
  graph.circle(50, 50, 10);
  EXPECT_GT(video.generation, before_again);
}

}  // namespace
}  // namespace glimtok::graphics::testing
