// The fonts and drivers the program carries, through the library.

#include <algorithm>
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "graphics/images/carried_images.h"

namespace glimtok::graphics::testing {
namespace {

class GraphCarriedFonts : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    ASSERT_EQ(graph.registerbgifont(images::kGothicFont), GothicFont);
    ASSERT_EQ(graph.registerbgifont(images::kSansSerifFont), SansSerifFont);
    ASSERT_EQ(graph.registerbgifont(images::kSmallFont), SmallFont);
    ASSERT_EQ(graph.registerbgifont(images::kTriplexFont), TriplexFont);
  }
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
    EXPECT_GE(rows.top, 40 + c.capitals_top) << c.font << " size " << c.size;
    EXPECT_EQ(rows.bottom, 40 + c.baseline) << c.font << " size " << c.size;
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
    ASSERT_GT(differences(Screen{}, whole).size(), 10u);
    graph.clearviewport();
    graph.outtext("Player");
    EXPECT_EQ(graph.current_position().x, graph.textwidth("Player"));
    graph.outtext(" One");
    EXPECT_EQ(graph.current_position().x, graph.textwidth("Player One"));
    EXPECT_TRUE(differences(whole, screen()).empty()) << font;
  }
}

}  // namespace
}  // namespace glimtok::graphics::testing
