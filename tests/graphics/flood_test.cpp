/*
 * Checks how far a flood fill spreads and what pattern it leaves. The usual course is to draw an
 * outline in colour 2, flood from a seed, and test the screen pixel by pixel against a region
 * worked out independently of the fill. Where that region comes from the drawn outline, it must be
 * computed before the flood, because the fill may paint the same colour. Other shapes use plain
 * geometry for the expected region.
 */
#include <algorithm>
#include <ostream>
#include <vector>

#include "graph_fixture.h"

namespace glimtok::graphics::testing {
namespace {

class GraphFlood : public GraphTest {
 protected:
  // Pixels strictly between the leftmost and rightmost outline pixels of
  // their row, and not on the outline: the inside of a convex outline.
  std::vector<bool> inside_of_outline(int outline_color) const {
    std::vector<bool> inside(screen().size(), false);
    for (int y = 0; y < machine::kGraphicsHeight; ++y) {
      int first = -1;
      int last = -1;
      for (int x = 0; x < machine::kGraphicsWidth; ++x) {
        if (pixel(x, y) != outline_color) continue;
        if (first < 0) first = x;
        last = x;
      }
      // A row without outline pixels leaves both ends at -1, so this loop doesn't run and the row
      // counts as outside.
      for (int x = first + 1; x < last; ++x) {
        if (pixel(x, y) != outline_color) inside[y * machine::kGraphicsWidth + x] = true;
      }
    }
    return inside;
  }
};

// The interleave pattern as a user sees it.
int interleave(int x, int y, int color) {
  const bool even_row = y % 2 == 0;
  // Even rows light columns 0 and 1 of every four, odd rows columns 2 and 3. Pixel (5, 2) is lit,
  // as 5 % 4 is 1, and (5, 3) is not.
  const bool lit = even_row ? x % 4 <= 1 : x % 4 >= 2;
  return lit ? color : 0;
}

struct Centre {
  int x;
  int y;
  // Lets gtest print a failing centre as "163,97" instead of raw bytes.
  friend void PrintTo(const Centre& c, std::ostream* out) { *out << c.x << "," << c.y; }
};

class GraphFloodCircle : public GraphFlood, public ::testing::WithParamInterface<Centre> {};

TEST_P(GraphFloodCircle, FillsTheInsideOfACircleWithTheAnchoredInterleave) {
  const Centre c = GetParam();
  graph.setcolor(2);
  graph.circle(c.x, c.y, 15);
  const Screen before = screen();
  const std::vector<bool> inside = inside_of_outline(2);
  // Fill colour 4 appears on the screen as 3, which is why the pattern below is checked with 3.
  graph.setfillstyle(9, 4);
  graph.floodfill(c.x, c.y, 2);
  int inside_count = 0;
  for_each_pixel([&](int x, int y) {
    const int i = y * machine::kGraphicsWidth + x;
    if (before[i] == 2) {
      ASSERT_EQ(pixel(x, y), 2) << x << "," << y;
    } else if (inside[i]) {
      ++inside_count;
      ASSERT_EQ(pixel(x, y), interleave(x, y, 3)) << x << "," << y;
    } else {
      ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
    }
  });
  // Guards against an empty region, which would leave the pattern unchecked. Radii 15 and 12
  // enclose about 565 pixels, a little more than the limit.
  EXPECT_GT(inside_count, 500);
}

TEST_P(GraphFloodCircle, ASecondIdenticalFloodChangesNothing) {
  const Centre c = GetParam();
  graph.setcolor(2);
  graph.circle(c.x, c.y, 15);
  graph.setfillstyle(9, 4);
  graph.floodfill(c.x, c.y, 2);
  const Screen shaded = screen();
  // The seed now lies on painted pixels. Only the border colour may stop the fill, so it runs over
  // its own pattern and must reproduce it.
  graph.floodfill(c.x, c.y, 2);
  EXPECT_TRUE(SamePixels(screen(), shaded));
}

TEST_P(GraphFloodCircle, PaintsOverOtherColoursInside) {
  const Centre c = GetParam();
  graph.setcolor(2);
  graph.circle(c.x, c.y, 15);
  graph.setcolor(1);
  graph.line(c.x - 10, c.y, c.x + 10, c.y);
  graph.setcolor(3);
  graph.line(c.x, c.y - 8, c.x, c.y + 8);
  graph.setfillstyle(9, 4);
  // The seed is off both lines. To cover the whole cross, the fill has to pass over colours 1 and
  // 3 as if they were background.
  graph.floodfill(c.x + 3, c.y + 3, 2);
  for (int x = c.x - 10; x <= c.x + 10; ++x) {
    EXPECT_EQ(pixel(x, c.y), interleave(x, c.y, 3));
  }
  for (int y = c.y - 8; y <= c.y + 8; ++y) {
    EXPECT_EQ(pixel(c.x, y), interleave(c.x, y, 3));
  }
}

// The centres' x values leave remainders 0, 3, 1 and 2 when divided by 4, so a pattern anchored to
// the circle instead of the screen would show up.
INSTANTIATE_TEST_SUITE_P(Centres, GraphFloodCircle,
                         ::testing::Values(Centre{160, 100}, Centre{163, 97}, Centre{33, 45},
                                           Centre{290, 170}));

TEST_F(GraphFlood, ASeedOnTheBorderColourChangesNothing) {
  graph.setcolor(2);
  graph.circle(100, 100, 15);
  const Screen before = screen();
  graph.setfillstyle(1, 1);
  // x 115 is the centre plus the radius, which is on the outline itself.
  graph.floodfill(115, 100, 2);
  EXPECT_TRUE(SamePixels(screen(), before));
}

TEST_F(GraphFlood, APatternThatPaintsTheBorderColourStaysInside) {
  graph.setcolor(2);
  graph.circle(100, 100, 15);
  const Screen before = screen();
  // After the flood, lit pattern pixels look just like the outline, so the region has to be taken
  // now.
  const std::vector<bool> inside = inside_of_outline(2);
  // The fill paints its own border colour. It must not take freshly painted pixels for a wall and
  // leave part of the circle unfilled.
  graph.setfillstyle(9, 2);
  graph.floodfill(100, 100, 2);
  for_each_pixel([&](int x, int y) {
    const int i = y * machine::kGraphicsWidth + x;
    if (before[i] == 2) {
      ASSERT_EQ(pixel(x, y), 2);
    } else if (inside[i]) {
      ASSERT_EQ(pixel(x, y), interleave(x, y, 2)) << x << "," << y;
    } else {
      ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
    }
  });
}

TEST_F(GraphFlood, DoesNotSlipThroughADiagonalOutline) {
  // A diamond of purely diagonal steps.
  graph.setcolor(2);
  graph.line(100, 50, 140, 90);
  graph.line(140, 90, 100, 130);
  graph.line(100, 130, 60, 90);
  graph.line(60, 90, 100, 50);
  graph.setfillstyle(1, 1);
  // The walls touch only at pixel corners, so a fill that also moved diagonally would get out.
  // Steps in the four straight directions stay inside.
  graph.floodfill(100, 90, 2);
  for_each_pixel([&](int x, int y) {
    // Counting horizontal plus vertical steps from (100, 90), the diamond's outline is at exactly
    // 40, for example at (140, 90) and (120, 70).
    const int distance = std::abs(x - 100) + std::abs(y - 90);
    if (distance < 40) {
      ASSERT_EQ(pixel(x, y), 1) << x << "," << y;
    }
    if (distance == 40) {
      ASSERT_EQ(pixel(x, y), 2) << x << "," << y;
    }
    if (distance > 40) {
      ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
    }
  });
}

TEST_F(GraphFlood, StopsAtTheScreenEdges) {
  graph.setcolor(2);
  graph.line(0, 50, 319, 50);
  graph.line(200, 0, 200, 49);
  graph.setfillstyle(1, 1);
  graph.floodfill(5, 5, 2);
  for_each_pixel([&](int x, int y) {
    // The two lines close off the top left area. The part right of x 200 must stay blank, as must
    // everything below y 50.
    const int expected = (y == 50 || (x == 200 && y < 50)) ? 2 : (y < 50 && x < 200 ? 1 : 0);
    ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
  });
}

TEST_F(GraphFlood, ASeedOffTheScreenChangesNothing) {
  graph.setfillstyle(1, 1);
  // The seeds are one pixel beyond each edge, as the last valid column is 319 and the last valid
  // row is 199.
  for (auto [x, y] : {std::pair{-1, 5}, {320, 5}, {5, -1}, {5, 200}}) {
    graph.floodfill(x, y, 2);
    EXPECT_EQ(std::count(screen().begin(), screen().end(), 0), static_cast<long>(screen().size()));
  }
}

TEST_F(GraphFlood, FillsAMazeOfWindingPassages) {
  // A comb of walls: the fill must turn back up and down every passage.
  graph.setcolor(2);
  // Walls stand 4 apart, leaving passages 3 pixels wide. The wall at x 10 hangs from the top with
  // its gap at rows 190 to 199; the one at x 14 has its gap at rows 0 to 9, and so on in turn.
  for (int x = 10; x < 300; x += 4) {
    const bool from_top = (x / 4) % 2 == 0;
    graph.line(x, from_top ? 0 : 10, x, from_top ? 189 : 199);
  }
  graph.setfillstyle(1, 1);
  graph.floodfill(0, 0, 2);
  for_each_pixel([&](int x, int y) {
    // Any passage the fill gave up on would still hold 0, so this covers every pixel that isn't
    // wall.
    if (pixel(x, y) != 2) {
      ASSERT_EQ(pixel(x, y), 1) << x << "," << y;
    }
  });
}

}  // namespace
}  // namespace glimtok::graphics::testing
