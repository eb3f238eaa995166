// The fonts and drivers the program carries, through the library.

#include <algorithm>
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "support/reference_drawing.h"

namespace glimtok::graphics::testing {
namespace {

class GraphCarriedFonts : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test draws with a reference drawing
  // that is not ready.
  void SetUp() override { ASSERT_TRUE(drawing.ready()); }

  const Screen& screen() const { return drawing.picture().pixels; }
  int pixel(int x, int y) const { return drawing.picture().pixel(x, y); }

  // The starting values are reversed on purpose: a blank screen leaves bottom at -1, which can't
  // match a baseline.
  struct Rows {
    int top = machine::kGraphicsHeight;
    int bottom = -1;
  };
  Rows lit_rows() const {
    Rows rows;
    for_each_pixel([&](int x, int y) {
      if (pixel(x, y) == 0) return;
      rows.top = std::min(rows.top, y);
      rows.bottom = std::max(rows.bottom, y);
    });
    return rows;
  }

  glimtok::testing::ReferenceDrawing drawing;
  // Refers to the Graph inside drawing, so drawing must be declared first and outlive it.
  Graph& graph = drawing.graph();
};

TEST_F(GraphCarriedFonts, CapitalsStandOnTheBaselineBelowTheCellTop) {
  struct Case {
    int font;
    int size;
    int capitals_top;  // from the text's y
    int baseline;
  };
  const Case cases[] = {
      {TriplexFont, 1, 4, 16}, {TriplexFont, 3, 6, 21}, {GothicFont, 2, 4, 18},
      {GothicFont, 4, 7, 28},  {SmallFont, 4, 2, 8},    {SansSerifFont, 4, 7, 28},
  };
  for (const Case& c : cases) {
    graph.clearviewport();
    graph.settextstyle(c.font, 0, c.size);
    graph.outtextxy(20, 40, "HE");
    const Rows rows = lit_rows();
    // The top is only a limit, as strokes may begin lower, but the bottom row must match exactly.
    // Triplex at size 1 has to end on row 40 + 16 = 56.
    EXPECT_GE(rows.top, 40 + c.capitals_top) << c.font << " size " << c.size;
    EXPECT_EQ(rows.bottom, 40 + c.baseline) << c.font << " size " << c.size;
    // The reported height equals the distance from the text's y to the baseline, so it leaves out
    // anything hanging below.
    EXPECT_EQ(graph.textheight(), c.baseline);
  }
}

// At size 4 a font unit is a pixel, so nothing is lost to truncation between the pieces.
TEST_F(GraphCarriedFonts, TextWrittenInPiecesLooksLikeTextWrittenWhole) {
  for (int font : {int{TriplexFont}, int{GothicFont}, int{SmallFont}}) {
    graph.clearviewport();
    graph.settextstyle(font, 0, 4);
    graph.outtextxy(0, 0, "Player One");
    const Screen whole = screen();
    // Two blank screens would also compare equal, so the whole text must first light more than 10
    // pixels.
    ASSERT_GT(DifferingPixels(Screen{}, whole).size(), 10u);
    graph.clearviewport();
    // Clearing has put the text position back at the corner, where the whole text was drawn. The
    // second piece relies on the first moving that position to its own end.
    graph.outtext("Player");
    graph.outtext(" One");
    EXPECT_TRUE(SamePixels(screen(), whole)) << font;
  }
}

}  // namespace
}  // namespace glimtok::graphics::testing
