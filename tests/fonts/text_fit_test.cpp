// The program's texts fit where it draws them, in the carried fonts.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "graphics/graph.h"
#include "support/reference_drawing.h"

namespace glimtok::graphics {
namespace {

using machine::kGraphicsHeight;
using machine::kGraphicsWidth;

class CarriedTextFit : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(drawing.ready()); }

  int pixel(int x, int y) const { return drawing.picture().pixel(x, y); }

  // The rightmost column holding a pixel of the colour, or -1.
  int rightmost(int color) const {
    // Goes column by column from the right edge, so the first hit is already the answer.
    for (int x = kGraphicsWidth - 1; x >= 0; --x) {
      for (int y = 0; y < kGraphicsHeight; ++y) {
        if (pixel(x, y) == color) return x;
      }
    }
    return -1;
  }

  glimtok::testing::ReferenceDrawing drawing;
  // Refers into drawing, so it must be declared after it.
  Graph& graph = drawing.graph();
};

TEST_F(CarriedTextFit, TheTurnLabelsStayInsideTheTurnBox) {
  constexpr int kBoxColor = 1;
  constexpr int kLabelColor = 2;
  for (std::string_view label : {"Player One", "Player Two"}) {
    graph.clearviewport();
    graph.setcolor(kBoxColor);
    // The box is drawn before the label, so a label pixel that lands on it replaces the border
    // colour and is caught below.
    graph.line(200, 100, 300, 100);
    graph.line(200, 100, 200, 70);
    graph.line(200, 70, 300, 70);
    graph.line(300, 70, 300, 100);
    graph.settextstyle(TriplexFont, 0, 1);
    graph.setcolor(kLabelColor);
    graph.outtextxy(202, 75, label);

    int lit = 0;
    for (int y = 0; y < kGraphicsHeight; ++y) {
      for (int x = 0; x < kGraphicsWidth; ++x) {
        // On rows 70 and 100 the whole run from 200 to 300 belongs to the box; on the rows between
        // them only its two end columns do.
        const bool on_box = (y == 70 || y == 100) ? x >= 200 && x <= 300
                                                  : y > 70 && y < 100 && (x == 200 || x == 300);
        // Strictly inside: columns 201 to 299 and rows 71 to 99.
        const bool inside = x > 200 && x < 300 && y > 70 && y < 100;
        if (on_box) {
          ASSERT_EQ(pixel(x, y), kBoxColor) << label << " touches the box at " << x << "," << y;
        } else if (pixel(x, y) == kLabelColor) {
          ASSERT_TRUE(inside) << label << " leaves the box at " << x << "," << y;
          ++lit;
        }
      }
    }
    // Without this, a label that was never drawn would pass, since it touches nothing.
    EXPECT_GT(lit, 100) << label;
  }
}

// Where a text ends does not depend on where it starts, so a text drawn at the
// left edge shows how far it reaches from its real place, even past the screen's edge.
TEST_F(CarriedTextFit, TheProgramsTextsEndInsideTheScreen) {
  struct Case {
    int font;
    int size;
    int x;
    std::string_view text;
    // The first column the text must not reach. With a width of 320, the Gothic title has to end
    // before column 300.
    int end_before;
  };
  const Case cases[] = {
      {TriplexFont, 3, 120, "You Lose !!!", kGraphicsWidth},
      {TriplexFont, 3, 210, "Wins !!!", kGraphicsWidth},
      {TriplexFont, 1, 90, "A Game of Nim for Two", kGraphicsWidth},
      {GothicFont, 4, 90, "Glim-Tok", kGraphicsWidth - 20},
      {GothicFont, 2, 90, " Version 2.0", kGraphicsWidth},
      {GothicFont, 2, 0, "Two Player Mode", kGraphicsWidth},
      {GothicFont, 2, 0, "Dumb Mode", kGraphicsWidth},
      {SmallFont, 4, 40, "         <3> Dumb Mode (Practice)", kGraphicsWidth},
      {SmallFont, 4, 40, "         <2> Kwedits `n` Tanks ", kGraphicsWidth},
      {SmallFont, 4, 1, "Press <x> to Exit Two Player Mode", kGraphicsWidth},
  };
  for (const Case& c : cases) {
    graph.clearviewport();
    graph.settextstyle(c.font, 0, c.size);
    // Drawn from column 0, so the rightmost lit column is also the distance the text reaches from
    // its start. A reach of 150 for a text placed at 90 means it ends at column 240.
    graph.outtextxy(0, 20, c.text);
    // No colour is set in this test, so the text must come out in the drawing's initial colour,
    // expected here to be 3.
    const int reach = rightmost(3);
    // Also rejects the -1 of an empty picture, which would slip through the limit below.
    ASSERT_GT(reach, 0) << c.text;
    EXPECT_LT(c.x + reach, c.end_before) << c.text;

    graph.clearviewport();
    graph.outtextxy(c.x, 20, c.text);
    // Draws at the real place to confirm that the reach carries over. Pixels past the edge are
    // lost, so a text that runs over is expected to end at the last column.
    EXPECT_EQ(rightmost(3), std::min(c.x + reach, kGraphicsWidth - 1)) << c.text;
  }
}

}  // namespace
}  // namespace glimtok::graphics
