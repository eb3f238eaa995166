/*
 * Checks text output in the bitmap font and in stroked fonts: which pixels are set, how sizes
 * scale, where the current position goes and what happens at the screen edges. Bitmap text is
 * compared with a picture built from the character ROM. Stroked text mostly uses tiny fonts made
 * on the spot, registered and then selected, whose few strokes make the expected pixels easy to
 * compute by hand. The tests of moved text instead compare two reference drawings with each other.
 * Where no colour is set, text is expected in colour 3.
 */
#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "graph_fixture.h"
#include "machine/character_rom.h"
#include "support/reference_drawing.h"

namespace glimtok::graphics::testing {
namespace {

class GraphText : public GraphTest {
 protected:
  // Used as a precondition: for a character with an empty glyph, a comparison of pictures would
  // pass with nothing drawn.
  static bool has_pixels(char c) {
    const auto& glyph = machine::kCharacterRom[static_cast<std::uint8_t>(c)];
    return std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row != 0; });
  }
  int lit_count() const {
    return static_cast<int>(
        std::count_if(screen().begin(), screen().end(), [](std::uint8_t p) { return p != 0; }));
  }
  // Registers a font and selects it.
  void use_font(const std::vector<std::uint8_t>& image, int size) {
    // The number returned on registering is what selects the font, so registering has to come
    // first. A failed assertion here leaves this helper but not the test that called it.
    const int number = graph.registerbgifont(image);
    ASSERT_GT(number, 0);
    graph.settextstyle(number, 0, size);
    ASSERT_EQ(graph.graphresult(), grOk);
  }
};

TEST_F(GraphText, TheBitmapFontDrawsEachDotAsABlock) {
  ASSERT_TRUE(has_pixels('A'));
  for (int n = 1; n <= 4; ++n) {
    graph.clearviewport();
    graph.settextstyle(DefaultFont, 0, n);
    graph.setcolor(2);
    graph.outtextxy(40, 30, "A");
    // The expected picture starts blank, so stray pixels outside the letter fail as well as
    // missing ones.
    EXPECT_TRUE(SamePixels(screen(), with_bitmap({}, "A", 40, 30, n, 2))) << n;
    EXPECT_EQ(graph.textwidth("AB"), 16 * n);
    EXPECT_EQ(graph.textheight(), 8 * n);
  }
}

TEST_F(GraphText, TheBitmapFontAtSizeTwoStaysInItsCell) {
  ASSERT_TRUE(has_pixels('A'));
  graph.settextstyle(DefaultFont, 0, 2);
  graph.outtextxy(100, 60, "A");
  ASSERT_GT(lit_count(), 0);
  for_each_pixel([&](int x, int y) {
    if (pixel(x, y) != 0) {
      // A cell is 8 * 2 = 16 pixels square, so from (100, 60) it ends at (115, 75).
      ASSERT_TRUE(x >= 100 && x <= 115 && y >= 60 && y <= 75) << x << "," << y;
    }
  });
}

TEST_F(GraphText, BitmapCharactersNotWhollyOnTheScreenAreLeftOut) {
  ASSERT_TRUE(has_pixels('A'));
  ASSERT_TRUE(has_pixels('B'));
  struct Case {
    int size;
    int x;
    int y;
    const char* text;
    std::vector<int> drawn;  // indexes of the characters drawn
  };
  // At size 2 a cell from x = 310 would end at 325, past the last column 319, while one from 304
  // ends exactly there. In the same way y = 193 ends at row 200 and is left out, and 192 just
  // fits. With x = -1 the B would fit at 7 to 14, yet it is expected to be missing along with the
  // A before it.
  const Case cases[] = {
      {2, 310, 50, "A", {}},       {2, 304, 50, "A", {0}}, {1, -1, 50, "AB", {}},
      {1, 300, 50, "ABA", {0, 1}}, {1, 10, 193, "AB", {}}, {1, 10, 192, "AB", {0, 1}},
      {1, 10, -1, "AB", {}},       {2, 0, 0, "A", {0}},
  };
  for (const Case& c : cases) {
    graph.clearviewport();
    graph.settextstyle(DefaultFont, 0, c.size);
    graph.outtextxy(c.x, c.y, c.text);
    Screen expected{};
    for (int index : c.drawn) {
      // A character's place counts from the start of the text, at index * 8 * size.
      expected = with_bitmap(expected, std::string_view(c.text).substr(index, 1),
                             c.x + index * 8 * c.size, c.y, c.size, 3);
    }
    EXPECT_TRUE(SamePixels(screen(), expected)) << c.text << " at " << c.x << "," << c.y;
  }
}

TEST_F(GraphText, TextIsTransparentAndRedrawingInColourZeroErasesIt) {
  ASSERT_TRUE(has_pixels('W'));
  const auto stroked = font_image(
      "Gothic", 21, 7,
      {{'W', Glyph{20, {move(0, 21), draw(5, 0), draw(10, 14), draw(15, 0), draw(20, 21)}}}});
  const int gothic = graph.registerbgifont(stroked);
  for (int font : {int{DefaultFont}, gothic}) {
    graph.setfillstyle(9, 1);
    // Border colour 3 is nowhere on the screen, so the fill covers it completely. On the second
    // round this also paints over the 0s left by the first font.
    graph.floodfill(0, 0, 3);
    const Screen background = screen();
    graph.settextstyle(font, 0, 2);
    graph.setcolor(2);
    graph.outtextxy(50, 40, "WWW");
    // The background holds 0 and 1 and the text is drawn in 2, so the pixels that differ are
    // exactly those of the text.
    const auto drawn = DifferingPixels(background, screen());
    ASSERT_GT(drawn.size(), 20u) << font;
    for (auto [x, y] : drawn) {
      ASSERT_EQ(pixel(x, y), 2);
    }
    graph.setcolor(0);
    graph.outtextxy(50, 40, "WWW");
    Screen erased = background;
    // Erasing means setting to 0; the background's own pattern does not come back under the
    // letters.
    for (auto [x, y] : drawn) erased[y * machine::kGraphicsWidth + x] = 0;
    EXPECT_TRUE(SamePixels(screen(), erased)) << font;
  }
}

TEST_F(GraphText, EmptyTextDrawsNothingAndDoesNotMove) {
  graph.outtextxy(10, 10, "");
  graph.outtext("");
  EXPECT_EQ(lit_count(), 0);
  // This H lands at (0, 0), which shows that neither of the empty texts moved the position.
  graph.outtext("H");
  EXPECT_TRUE(SamePixels(screen(), with_bitmap({}, "H", 0, 0, 1, 3)));
}

TEST_F(GraphText, OuttextAfterClearviewportStartsAtTheCornerAndMovesRight) {
  ASSERT_TRUE(has_pixels('H'));
  // Moves the position away from the corner first, so that the clearing has something to reset.
  graph.outtext("moves");
  graph.clearviewport();
  graph.settextstyle(DefaultFont, 0, 2);
  graph.outtext("H");
  EXPECT_TRUE(SamePixels(screen(), with_bitmap({}, "H", 0, 0, 2, 3)));
  // The position is now 16, one character of size 2, so these two letters start at 16 and 32.
  graph.outtext("HH");
  EXPECT_TRUE(SamePixels(screen(), with_bitmap({}, "HHH", 0, 0, 2, 3)));
  // outtextxy leaves the current position where it was.
  graph.outtextxy(200, 100, "H");
  // Continues at x = 48 after the three letters, not at 216 beside the H just placed elsewhere.
  graph.outtext("H");
  EXPECT_TRUE(
      SamePixels(screen(), with_bitmap(with_bitmap({}, "HHHH", 0, 0, 2, 3), "H", 200, 100, 2, 3)));
}

// A bar from the baseline to the capitals, a dot in the descender.
std::vector<std::uint8_t> bar_font(const std::string& name, int capital, int descender,
                                   int advance = 10) {
  // Units count upwards from the baseline, so the descender is negative. The j moves and draws to
  // the same point, which leaves a single dot.
  return font_image(
      name, capital, descender,
      {{'I', Glyph{static_cast<std::int8_t>(advance), {move(0, 0), draw(0, capital)}}},
       {'j',
        Glyph{static_cast<std::int8_t>(advance), {move(0, -descender), draw(0, -descender)}}}});
}

TEST_F(GraphText, StrokedCellHeightsComeFromTheScaledSumOfTheMetrics) {
  struct Case {
    const char* name;
    int capital;
    int descender;
    int size;
    int cell_height;
  };
  // Capital and descender heights are added, scaled by the size's factor and cut to a whole
  // number: 21 + 7 = 28 at 3/5 is 16.8, so 16 at size 1. Size 40 gives the same 112 as size 10,
  // the largest factor.
  const Case cases[] = {
      {"Triplex", 21, 7, 1, 16}, {"Triplex", 21, 7, 3, 21},   {"Small", 6, 2, 4, 8},
      {"Gothic", 21, 7, 2, 18},  {"Gothic", 21, 7, 4, 28},    {"SansSerif", 21, 7, 5, 37},
      {"Small", 6, 2, 6, 13},    {"Small", 6, 2, 7, 16},      {"Triplex", 21, 7, 8, 70},
      {"Triplex", 21, 7, 9, 84}, {"Triplex", 21, 7, 10, 112}, {"Triplex", 21, 7, 40, 112},
  };
  for (const Case& c : cases) {
    const auto image = bar_font(c.name, c.capital, c.descender);
    use_font(image, c.size);
    EXPECT_EQ(graph.textheight(), c.cell_height) << c.name << " " << c.size;
  }
}

TEST_F(GraphText, TriplexAtSizeOneHasItsBaselineSixteenRowsDown) {
  const auto image = bar_font("Triplex", 21, 7);
  use_font(image, 1);
  graph.outtextxy(30, 50, "I");
  std::vector<int> rows;
  for_each_pixel([&](int x, int y) {
    if (pixel(x, y) != 0) {
      EXPECT_EQ(x, 30);
      rows.push_back(y);
    }
  });
  ASSERT_FALSE(rows.empty());
  // The baseline is at 50 + 16 = 66, and the bar rises 21 * 3/5 = 12.6, cut to 12, up to row 54.
  EXPECT_EQ(*std::min_element(rows.begin(), rows.end()), 54);
  EXPECT_EQ(*std::max_element(rows.begin(), rows.end()), 66);
  graph.clearviewport();
  graph.outtextxy(30, 50, "j");
  // The dot is 7 units below the baseline: 7 * 3/5 = 4.2, cut to 4, gives row 66 + 4 = 70.
  EXPECT_EQ(pixel(30, 70), 3);
  EXPECT_EQ(lit_count(), 1);
}

TEST_F(GraphText, StrokeCoordinatesAreScaledAndTruncatedTowardsZero) {
  struct Case {
    int size;
    int unit_x;
    int unit_y;
    int x;  // from the text's x
    int y;  // from the text's y
  };
  // Triplex metrics: cell heights 16, 18, 21, 28, 37 at sizes 1, 2, 3, 4, 5.
  const Case cases[] = {
      {1, 3, 0, 1, 16},   {1, -3, 0, -1, 16},  {1, 21, 21, 12, 4}, {1, 4, -7, 2, 20},
      {2, -4, 5, -2, 15}, {2, 5, -5, 3, 21},   {3, 7, 9, 5, 15},   {4, -9, -3, -9, 31},
      {5, 2, 2, 2, 35},   {10, 2, -1, 8, 116}, {7, -1, 1, -2, 54},
  };
  for (const Case& c : cases) {
    const auto image = font_image(
        "Triplex", 21, 7, {{'.', Glyph{0, {move(c.unit_x, c.unit_y), draw(c.unit_x, c.unit_y)}}}});
    use_font(image, c.size);
    graph.clearviewport();
    graph.outtextxy(100, 40, ".");
    EXPECT_EQ(pixel(100 + c.x, 40 + c.y), 3) << c.size << ": " << c.unit_x << "," << c.unit_y;
    // The glyph is a single point, so one lit pixel in the right place is the whole drawing.
    EXPECT_EQ(lit_count(), 1);
  }
}

TEST_F(GraphText, CharacterOriginsAreScaledOnTheSumOfAdvances) {
  // Advance 3 at 3/5: one character by one would step 1 each; on the sum 1, 3, 5.
  const auto image = bar_font("Triplex", 21, 7, 3);
  use_font(image, 1);
  graph.outtextxy(40, 20, "IIII");
  std::vector<int> columns;
  for (int x = 0; x < machine::kGraphicsWidth; ++x) {
    // Row 36 is the baseline, 20 + 16, where each bar has its foot.
    if (pixel(x, 36) != 0) columns.push_back(x);
  }
  EXPECT_EQ(columns, (std::vector<int>{40, 41, 43, 45}));
  // The width is the sum of the advances, scaled once: 12 * 3/5 = 7.2 gives 7, and 9 * 3/5 = 5.4
  // gives 5.
  EXPECT_EQ(graph.textwidth("IIII"), 7);
  EXPECT_EQ(graph.textwidth("III"), 5);
  // outtext moves by the width of the whole text, so a text written in pieces
  // lands where the sum of their truncated widths puts it: 5, then 5 + 1.
  graph.clearviewport();
  graph.outtext("III");
  graph.outtext("I");
  graph.outtext("I");
  std::vector<int> pieces;
  for (int x = 0; x < machine::kGraphicsWidth; ++x) {
    // The pieces start at the corner, so their baseline is row 16.
    if (pixel(x, 16) != 0) pieces.push_back(x);
  }
  EXPECT_EQ(pieces, (std::vector<int>{0, 1, 3, 5, 6}));
}

TEST_F(GraphText, StrokesAreCutAtTheScreenEdges) {
  // Size 4 draws units one to one, so the dash is 13 pixels long and lies at row 10 + 8 - 3 = 15.
  const auto image = font_image("Small", 6, 2, {{'-', Glyph{12, {move(0, 3), draw(12, 3)}}}});
  use_font(image, 4);
  graph.outtextxy(-5, 10, "-");
  graph.outtextxy(312, 10, "-");
  std::vector<int> columns;
  for_each_pixel([&](int x, int y) {
    if (pixel(x, y) != 0) {
      EXPECT_EQ(y, 15);
      columns.push_back(x);
    }
  });
  // From -5 the dash would cover -5 to 7, and from 312 it would cover 312 to 324. The part on the
  // screen remains, unlike a bitmap character, which is left out whole.
  std::vector<int> expected;
  for (int x = 0; x <= 7; ++x) expected.push_back(x);
  for (int x = 312; x <= 319; ++x) expected.push_back(x);
  EXPECT_EQ(columns, expected);
}

// A stroked text drawn once before, somewhere else or in another style, sets
// the pixels and words of a first drawing, cut at the edges alike.
struct MovedText {
  const char* name;
  int font;
  int size;
  std::string_view text;
  // The drawing made beforehand; the plain font, size, x and y describe the one that is compared.
  int first_font;
  int first_size;
  int first_x;
  int first_y;
  int x;
  int y;
};

void PrintTo(const MovedText& moved, std::ostream* out) {
  *out << moved.name;
}

// Does not build on the graph fixture, because each reference drawing brings its own graph, and
// two of them are needed side by side.
class GraphTextMoved : public ::testing::TestWithParam<MovedText> {};

TEST_P(GraphTextMoved, SetsThePixelsOfAFirstDrawingThere) {
  const MovedText moved = GetParam();
  glimtok::testing::ReferenceDrawing drawn_twice;
  ASSERT_TRUE(drawn_twice.ready());
  // Colour 3 here and 2 below, so anything kept from the first drawing with its colour shows up in
  // the comparison.
  drawn_twice.text(
      {moved.first_font, moved.first_size, 3, moved.first_x, moved.first_y, moved.text});
  // Takes the first drawing off the screen, so that the two pictures can be equal.
  drawn_twice.graph().clearviewport();
  drawn_twice.text({moved.font, moved.size, 2, moved.x, moved.y, moved.text});
  glimtok::testing::ReferenceDrawing drawn_once;
  ASSERT_TRUE(drawn_once.ready());
  drawn_once.text({moved.font, moved.size, 2, moved.x, moved.y, moved.text});
  EXPECT_TRUE(SamePixels(drawn_twice.picture().pixels, drawn_once.picture().pixels));
  // Two blank pictures would be equal too, so something must have been drawn.
  EXPECT_NE(std::count(drawn_once.picture().pixels.begin(), drawn_once.picture().pixels.end(), 2),
            0);
  EXPECT_EQ(drawn_twice.graph().words().lines(), drawn_once.graph().words().lines());
}

// The cases vary the place with font and size unchanged, then the size or the font at one place,
// and put some texts across the right, left, top and bottom edges.
INSTANTIATE_TEST_SUITE_P(
    Places, GraphTextMoved,
    ::testing::Values(
        MovedText{"GothicBanner", 4, 2, "Dumb Mode", 4, 2, 100, 8, 37, 120},
        MovedText{"TriplexDown", 1, 1, "Player One", 1, 1, 202, 75, 10, 150},
        MovedText{"SmallCutAtTheRight", 2, 4, "Press <x> to Exit", 2, 4, 1, 165, 250, 20},
        MovedText{"TriplexCutAtTheLeftAndTop", 1, 3, "You Lose !!!", 1, 3, 120, 35, -30, -12},
        MovedText{"GothicCutAtTheBottom", 4, 4, "Glim-Tok", 4, 4, 90, 10, 90, 185},
        MovedText{"TriplexInAnotherSizeBefore", 1, 3, "Wins !!!", 1, 1, 210, 100, 210, 100},
        MovedText{"SmallInAnotherFontBefore", 2, 4, "Version 2.0", 4, 4, 90, 50, 90, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphText, AnUnregisteredStrokedFontFallsBackToTheBitmapFont) {
  struct Case {
    int font;
    const char* path;
    const char* message;
  };
  // An empty path gives the bare file name in the message; a path is joined to it with a
  // backslash.
  const Case cases[] = {
      {TriplexFont, "", "Font file not found (TRIP.CHR)"},
      {SmallFont, "", "Font file not found (LITT.CHR)"},
      {SansSerifFont, "", "Font file not found (SANS.CHR)"},
      {GothicFont, "C:\\TP", "Font file not found (C:\\TP\\GOTH.CHR)"},
  };
  for (const Case& c : cases) {
    // The path is handed over when graphics is opened, so each case closes and opens again.
    graph.closegraph();
    std::int16_t driver = kCgaDriver;
    std::int16_t mode = kCgaC3Mode;
    graph.initgraph(driver, mode, c.path);
    graph.settextstyle(c.font, 0, 2);
    EXPECT_EQ(graph.grapherrormsg(graph.graphresult()), c.message);
    // The requested size 2 still applies after the fallback: 8 * 2 = 16.
    EXPECT_EQ(graph.textheight(), 16);
    graph.outtextxy(0, 0, "AB");
    EXPECT_TRUE(SamePixels(screen(), with_bitmap({}, "AB", 0, 0, 2, 3))) << c.message;
  }
}

TEST_F(GraphText, RegisteredFontsOutliveClosingGraphics) {
  const auto image = bar_font("Gothic", 21, 7);
  use_font(image, 4);
  graph.outtextxy(10, 10, "I");
  // A copy, since screen() returns a reference to pixels that go on changing.
  const Screen first = screen();
  graph.closegraph();
  // Opens again without registering, so the font selected next must be the one from before the
  // closing.
  open();
  graph.settextstyle(GothicFont, 0, 4);
  EXPECT_EQ(graph.graphresult(), grOk);
  graph.outtextxy(10, 10, "I");
  EXPECT_TRUE(SamePixels(screen(), first));
}

}  // namespace
}  // namespace glimtok::graphics::testing
