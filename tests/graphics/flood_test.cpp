/*
 * Checks the flood fill pixel by pixel against pictures worked out apart from the library. Convex
 * outlines are judged by an inside mask read from the outline's rows, simple shapes by a formula
 * on x and y, and irregular regions by a plain reference fill that walks in four-way steps. The
 * usual order is to draw the border, copy the screen or compute the expected picture, set the
 * style, flood and compare. What is inside has to be settled before the flood, because some fills
 * paint the border colour themselves.
 */
#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graph_fixture.h"
#include "graphics/fill_patterns.h"

namespace glimtok::graphics::testing {
namespace {

class GraphFlood : public GraphTest {
 protected:
  // Pixels strictly between the leftmost and rightmost outline pixels of
  // their row, and not on the outline: the inside of a convex outline.
  std::vector<bool> inside_of_outline(int outline_color) const {
    // One flag per pixel, row after row, so pixel (x, y) sits at y * width + x as it does in the
    // screen's own array.
    std::vector<bool> inside(screen().size(), false);
    for (int y = 0; y < machine::kGraphicsHeight; ++y) {
      int first = -1;
      int last = -1;
      for (int x = 0; x < machine::kGraphicsWidth; ++x) {
        if (pixel(x, y) != outline_color) continue;
        if (first < 0) first = x;
        last = x;
      }
      // A row without outline pixels leaves first and last at -1, and a row with one has first ==
      // last; the loop then runs zero times and marks nothing inside.
      for (int x = first + 1; x < last; ++x) {
        if (pixel(x, y) != outline_color) inside[y * machine::kGraphicsWidth + x] = true;
      }
    }
    return inside;
  }
};

// The interleave pattern as a user sees it.
int interleave(int x, int y, int color) {
  // The pattern is tied to the screen, not to the shape: in row 0 columns 0 and 1 are lit and 2
  // and 3 are dark, in row 1 it is the reverse, and so on.
  const bool even_row = y % 2 == 0;
  const bool lit = even_row ? x % 4 <= 1 : x % 4 >= 2;
  return lit ? color : 0;
}

struct Centre {
  int x;
  int y;
  friend void PrintTo(const Centre& c, std::ostream* out) { *out << c.x << "," << c.y; }
};

class GraphFloodCircle : public GraphFlood, public ::testing::WithParamInterface<Centre> {};

TEST_P(GraphFloodCircle, FillsTheInsideOfACircleWithTheAnchoredInterleave) {
  const Centre c = GetParam();
  graph.setcolor(2);
  graph.circle(c.x, c.y, 15);
  const Screen before = screen();
  const std::vector<bool> inside = inside_of_outline(2);
  graph.setfillstyle(9, 4);
  graph.floodfill(c.x, c.y, 2);
  int inside_count = 0;
  for_each_pixel([&](int x, int y) {
    const int i = y * machine::kGraphicsWidth + x;
    if (before[i] == 2) {
      ASSERT_EQ(pixel(x, y), 2) << x << "," << y;
    } else if (inside[i]) {
      ++inside_count;
      // The style's colour 4 is above the highest screen colour and shows as 3, so lit pixels are
      // expected in 3.
      ASSERT_EQ(pixel(x, y), interleave(x, y, 3)) << x << "," << y;
    } else {
      ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
    }
  });
  // With an empty mask a circle left unfilled would pass the loop above, so the mask must have a
  // fair size too.
  EXPECT_GT(inside_count, 500);
}

// The second flood starts among the 3s and 0s of the first. Neither is the border colour 2, so the
// same region is reached again, and the anchored pattern puts the same colours back.
TEST_P(GraphFloodCircle, ASecondIdenticalFloodChangesNothing) {
  const Centre c = GetParam();
  graph.setcolor(2);
  graph.circle(c.x, c.y, 15);
  graph.setfillstyle(9, 4);
  graph.floodfill(c.x, c.y, 2);
  const Screen shaded = screen();
  graph.floodfill(c.x, c.y, 2);
  EXPECT_TRUE(SamePixels(screen(), shaded));
}

TEST_P(GraphFloodCircle, PaintsOverOtherColoursInside) {
  const Centre c = GetParam();
  graph.setcolor(2);
  graph.circle(c.x, c.y, 15);
  graph.setcolor(1);
  graph.line(c.x - 10, c.y, c.x + 10, c.y);
  // Colour 3 is also what a lit pattern pixel shows. A fill that took pixels already in 3 as done
  // would leave this line solid where the pattern wants 0.
  graph.setcolor(3);
  graph.line(c.x, c.y - 8, c.x, c.y + 8);
  graph.setfillstyle(9, 4);
  // The seed lies off both lines, so the fill has to cross them to reach the far side of the
  // circle.
  graph.floodfill(c.x + 3, c.y + 3, 2);
  for (int x = c.x - 10; x <= c.x + 10; ++x) {
    EXPECT_EQ(pixel(x, c.y), interleave(x, c.y, 3));
  }
  for (int y = c.y - 8; y <= c.y + 8; ++y) {
    EXPECT_EQ(pixel(c.x, y), interleave(c.x, y, 3));
  }
}

// The first two centres are lit pattern pixels and the last two dark ones; x % 4 is 0, 3, 1 and 2,
// which tries the pattern in four different phases against the outline.
INSTANTIATE_TEST_SUITE_P(Centres, GraphFloodCircle,
                         ::testing::Values(Centre{160, 100}, Centre{163, 97}, Centre{33, 45},
                                           Centre{290, 170}));

TEST_F(GraphFlood, ASeedOnTheBorderColourChangesNothing) {
  graph.setcolor(2);
  graph.circle(100, 100, 15);
  const Screen before = screen();
  graph.setfillstyle(1, 1);
  // x = 100 + 15 is the rightmost pixel of the outline itself.
  graph.floodfill(115, 100, 2);
  EXPECT_TRUE(SamePixels(screen(), before));
}

TEST_F(GraphFlood, APatternThatPaintsTheBorderColourStaysInside) {
  graph.setcolor(2);
  graph.circle(100, 100, 15);
  const Screen before = screen();
  const std::vector<bool> inside = inside_of_outline(2);
  // Lit pixels are painted in the border colour 2 while the fill is under way. Mistaking them for
  // border would cut the fill short, so the region must follow the picture as it was before.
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
  graph.floodfill(100, 90, 2);
  for_each_pixel([&](int x, int y) {
    // The outline is the set of pixels at distance 40 from (100, 90). Its neighbours (120, 70) and
    // (121, 71) touch at a corner only; a fill taking diagonal steps would slip between them from
    // (120, 71) at distance 39 to (121, 70) at 41.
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
  // The two lines close the region below and on the right; above and on the left the screen edge
  // has to do it. The painted part is x 0 to 199, y 0 to 49.
  graph.line(0, 50, 319, 50);
  graph.line(200, 0, 200, 49);
  graph.setfillstyle(1, 1);
  graph.floodfill(5, 5, 2);
  for_each_pixel([&](int x, int y) {
    const int expected = (y == 50 || (x == 200 && y < 50)) ? 2 : (y < 50 && x < 200 ? 1 : 0);
    ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
  });
}

TEST_F(GraphFlood, ASeedOffTheScreenChangesNothing) {
  graph.setfillstyle(1, 1);
  // Each seed is one step beyond a different edge. The screen is blank and holds no border, so a
  // seed moved back onto it would paint everything.
  for (auto [x, y] : {std::pair{-1, 5}, {320, 5}, {5, -1}, {5, 200}}) {
    graph.floodfill(x, y, 2);
    EXPECT_EQ(std::count(screen().begin(), screen().end(), 0), static_cast<long>(screen().size()));
  }
}

TEST_F(GraphFlood, FillsAMazeOfWindingPassages) {
  // A comb of walls: the fill must turn back up and down every passage.
  graph.setcolor(2);
  for (int x = 10; x < 300; x += 4) {
    // Walls alternate: x = 10 gives 10 / 4 = 2, even, so it hangs from the top and leaves rows 190
    // to 199 open; x = 14 gives 3 and leaves rows 0 to 9 open.
    const bool from_top = (x / 4) % 2 == 0;
    graph.line(x, from_top ? 0 : 10, x, from_top ? 189 : 199);
  }
  graph.setfillstyle(1, 1);
  graph.floodfill(0, 0, 2);
  for_each_pixel([&](int x, int y) {
    if (pixel(x, y) != 2) {
      ASSERT_EQ(pixel(x, y), 1) << x << "," << y;
    }
  });
}

// A fill style and border over a picture of scattered colours: regions of
// every shape, several runs to a row, passages a pixel wide.
struct RandomFlood {
  // Becomes the end of the test's name, so it must be unique in the table and hold no spaces or
  // punctuation.
  const char* name;
  int pattern;
  int color;
  int border;
  int border_percent;  // of the picture's pixels
};

void PrintTo(const RandomFlood& flood, std::ostream* out) {
  *out << flood.name;
}

class GraphFloodRandom : public GraphFlood, public ::testing::WithParamInterface<RandomFlood> {};

// The region by its definition, one pixel at a time: what the flood must paint.
Screen flooded_by_definition(Screen picture, int seed_x, int seed_y, const RandomFlood& flood) {
  constexpr int kWidth = machine::kGraphicsWidth;
  // Borders are looked up in this untouched copy, so pixels painted in the border colour do not
  // become walls. The seed must be on the screen, as it is used as an index unchecked.
  const Screen before = picture;
  std::vector<bool> taken(picture.size(), false);
  if (before[seed_y * kWidth + seed_x] == flood.border) return picture;
  std::vector<std::pair<int, int>> open = {{seed_x, seed_y}};
  // Pixels are marked when pushed, not when popped, so a pixel with several open neighbours enters
  // the stack once.
  taken[seed_y * kWidth + seed_x] = true;
  while (!open.empty()) {
    const auto [x, y] = open.back();
    open.pop_back();
    // The highest bit of a pattern byte is the leftmost column: x = 10 gives 10 % 8 = 2 and so bit
    // 5.
    const bool lit = (kFillPatterns[flood.pattern][y % 8] >> (7 - x % 8)) & 1;
    picture[y * kWidth + x] = static_cast<std::uint8_t>(lit ? std::min(flood.color, 3) : 0);
    for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
      // Must come before the index is formed: x = -1 would otherwise mean the last pixel of the
      // row above.
      if (nx < 0 || nx >= kWidth || ny < 0 || ny >= machine::kGraphicsHeight) continue;
      const int at = ny * kWidth + nx;
      if (taken[at] || before[at] == flood.border) continue;
      taken[at] = true;
      open.push_back({nx, ny});
    }
  }
  return picture;
}

// A flood again where the one before left its region: what changed since,
// however little, is flooded as a first flood would flood it.
struct ChangeSince {
  const char* name;
  int x;  // the pixel changed, from the circle's centre
  int y;
  int color;
  int pattern;  // of the second flood
};

void PrintTo(const ChangeSince& change, std::ostream* out) {
  *out << change.name;
}

class GraphFloodAgain : public GraphFlood, public ::testing::WithParamInterface<ChangeSince> {};

TEST_P(GraphFloodAgain, FloodsWhatChangedSinceTheFloodBefore) {
  const ChangeSince change = GetParam();
  constexpr int kX = 100;
  constexpr int kY = 100;
  graph.setcolor(2);
  graph.circle(kX, kY, 15);
  graph.setfillstyle(9, 4);
  graph.floodfill(kX, kY, 2);
  // Written straight to video memory, without a call to the graph, so the second flood can learn
  // of the change from the screen alone.
  set_pixel(kX + change.x, kY + change.y, change.color);
  graph.setfillstyle(change.pattern, 4);
  // The reference reads the pattern, colour 4 and border 2; the name and the percentage are
  // placeholders here.
  const Screen expected = flooded_by_definition(screen(), kX, kY, {"", change.pattern, 4, 2, 0});
  graph.floodfill(kX, kY, 2);
  EXPECT_TRUE(SamePixels(screen(), expected));
}

// The first case writes 3 where (100, 100) is already a lit 3, so the style alone changes. The
// second removes an outline pixel at (115, 100), and the last puts a border pixel inside that the
// fill has to go round.
INSTANTIATE_TEST_SUITE_P(Changes, GraphFloodAgain,
                         ::testing::Values(ChangeSince{"NothingInAnotherStyle", 0, 0, 3, 1},
                                           ChangeSince{"AnOutlinePixelOpened", 15, 0, 0, 9},
                                           ChangeSince{"APixelInsideRecoloured", 3, 4, 1, 9},
                                           ChangeSince{"ThePixelBesideTheSeedErased", 1, 0, 0, 9},
                                           ChangeSince{"ABorderPixelInside", -4, -2, 2, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(GraphFloodRandom, PaintsExactlyTheRegionThatStepsReach) {
  const RandomFlood flood = GetParam();
  // A fixed seed repeats the same pictures from run to run, so a failure can be reproduced.
  std::mt19937 random(28);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> other_color(0, 2);
  for (int picture = 0; picture < 4; ++picture) {
    for_each_pixel([&](int x, int y) {
      // Three values stand for the three colours other than the border: with border 2, the draws
      // 0, 1 and 2 become 0, 1 and 3.
      const int other = other_color(random);
      set_pixel(x, y,
                percent(random) < flood.border_percent
                    ? flood.border
                    : (other >= flood.border ? other + 1 : other));
    });
    graph.setfillstyle(flood.pattern, flood.color);
    // The screen is not redrawn between seeds, so later floods start from what earlier ones
    // painted, and the expected picture is computed anew each time. A seed that falls on the
    // border must change nothing.
    for (auto [x, y] : {std::pair{160, 100}, {0, 0}, {319, 199}, {7, 150}}) {
      const Screen expected = flooded_by_definition(screen(), x, y, flood);
      graph.floodfill(x, y, flood.border);
      ASSERT_TRUE(SamePixels(screen(), expected))
          << "picture " << picture << ", seed " << x << "," << y;
    }
  }
}

// Several rows paint their own border colour: directly, as with colour 2 inside border 2, or
// through the dark pattern pixels, which are written as 0 inside border 0.
INSTANTIATE_TEST_SUITE_P(Styles, GraphFloodRandom,
                         ::testing::Values(RandomFlood{"InterleaveInsideMagenta", 9, 4, 2, 30},
                                           RandomFlood{"InterleaveInsideDenseMagenta", 9, 4, 2, 45},
                                           RandomFlood{"SolidInsideBlack", 1, 3, 0, 35},
                                           RandomFlood{"EmptyInsideGrey", 0, 1, 3, 30},
                                           RandomFlood{"InterleavePaintingTheBlackBorder", 9, 1, 0,
                                                       30},
                                           RandomFlood{"SolidPaintingItsOwnBorder", 1, 2, 2, 35},
                                           RandomFlood{"HatchPaintingTheBlackBorder", 7, 3, 0, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glimtok::graphics::testing
