// What the screen says: the texts on show as drawings come and go over them.

#include <string>
#include <vector>

#include "graph_fixture.h"
#include "graphics/stored_images.h"
#include "machine/bios_keys.h"

namespace glimtok::graphics::testing {
namespace {

using words::SaidText;

// Draws texts through the graphics calls and checks which of them are still listed once later
// drawing, clearing or a mode change has touched their pixels. Tests draw with letter(), compare
// words() with the strings expected in reading order, and call read_key() to set the mark that
// changes_since_key_read() compares with. read_key() queues a key before it reads, so that the
// read has one to take. letter() leaves its style and colour set, so a test that then draws a line
// must choose a colour for it first.
class GraphWords : public GraphTest {
 protected:
  static std::vector<std::string> words_of(const std::vector<SaidText>& texts) {
    std::vector<std::string> said;
    for (const SaidText& text : texts) said.push_back(text.words);
    return said;
  }
  std::vector<std::string> words() const { return words_of(graph.words().on_show()); }
  // The program reads a key, which marks the moment that changes are told from.
  void read_key() {
    host.keys.push_back(machine::character_key('z'));
    console.read_key();
  }
  // At size 2 a character of the default font fills a cell of 16 by 16 pixels; the coordinates in
  // the tests below are worked out from that.
  void letter(int x, int y, const char* text, int color = 1) {
    graph.settextstyle(DefaultFont, 0, 2);
    graph.setcolor(color);
    graph.outtextxy(x, y, text);
  }
};

using Words = std::vector<std::string>;

TEST_F(GraphWords, ADrawnTextIsOnShowWithItsPlaceStyleAndColour) {
  letter(40, 30, "Hi", 2);
  const auto said = graph.words().on_show();
  ASSERT_EQ(said.size(), 1u);
  // After the words come left, top, width, height, font, size and colour. Two characters of 16
  // pixels give the width of 32.
  EXPECT_EQ(said[0], (SaidText{"Hi", 40, 30, 32, 16, DefaultFont, 2, 2}));
}

TEST_F(GraphWords, BlanksAroundTheWordsAreNotSaidAndBlanksAloneSayNothing) {
  letter(0, 0, "   Menu  ");
  letter(0, 40, "    ");
  letter(0, 80, "");
  EXPECT_EQ(words(), Words{"Menu"});
}

TEST_F(GraphWords, ATextInTheBackgroundColourIsNeverOnShow) {
  letter(10, 10, "Hidden", 0);
  EXPECT_TRUE(words().empty());
}

TEST_F(GraphWords, ATextThatSetsNoPixelSaysNothing) {
  letter(-4, 10, "Left");  // font 0 draws nothing at a negative x
  letter(310, 10, "W");    // its cell would reach past the right edge
  EXPECT_TRUE(words().empty());
}

// The letters have colour 1 and the circles colour 2. A flood bounded by colour 2 does not stop at
// a letter, so it paints over B, while G stands in a circle of its own, 70 pixels to the right,
// which the flood does not reach.
TEST_F(GraphWords, AFloodThroughALetterTakesItOffShow) {
  graph.setcolor(2);
  graph.circle(50, 60, 15);
  graph.circle(120, 60, 15);
  letter(44, 53, "B");
  letter(114, 53, "G");
  ASSERT_EQ(words(), (Words{"B", "G"}));
  graph.setfillstyle(9, 4);
  graph.floodfill(51, 61, 2);
  EXPECT_EQ(words(), Words{"G"});
  // Flooding again changes no pixel and takes nothing else off.
  graph.floodfill(51, 61, 2);
  EXPECT_EQ(words(), Words{"G"});
}

TEST_F(GraphWords, AClearTakesEveryTextOffShow) {
  letter(0, 0, "One");
  letter(0, 100, "Two", 3);
  graph.clearviewport();
  EXPECT_TRUE(words().empty());
}

TEST_F(GraphWords, ErasingATextInTheBackgroundColourTakesItOffShow) {
  letter(100, 75, "Player One", 2);
  // Colour 0 turns the same pixels back to background, so the first text goes, and the erasing
  // text is not listed in its place.
  letter(100, 75, "Player One", 0);
  EXPECT_TRUE(words().empty());
  letter(100, 75, "Player Two", 2);
  EXPECT_EQ(words(), Words{"Player Two"});
}

TEST_F(GraphWords, ALineOverOnePixelOfATextTakesItOffShow) {
  letter(100, 100, "I");
  // The lit column is searched for, so the test does not rest on the exact shape of the glyph; it
  // stays -1 if row 108 has no lit pixel, and the assertion stops the test there.
  int lit_x = -1;
  for (int x = 100; x < 116 && lit_x < 0; ++x) {
    if (pixel(x, 108) == 1) lit_x = x;
  }
  ASSERT_GE(lit_x, 0);
  graph.setcolor(3);
  graph.line(lit_x, 108, lit_x, 108);
  EXPECT_TRUE(words().empty());
}

TEST_F(GraphWords, ADrawingOverNoneOfItsPixelsLeavesATextOnShow) {
  letter(100, 100, "I");
  graph.setcolor(3);
  graph.line(0, 99, 319, 99);    // just above its cell
  graph.line(0, 116, 319, 116);  // just below
  graph.setcolor(1);
  // The diagonal crosses the cell, but only pixels that the letter itself set count, and those
  // keep colour 1.
  graph.line(100, 100, 115, 115);  // over it, but in its own colour: no pixel changes
  EXPECT_EQ(words(), Words{"I"});
}

TEST_F(GraphWords, ATextThatWentDoesNotComeBackWhenItsPixelsAreSetAgain) {
  letter(60, 60, "AB");
  graph.setcolor(3);
  // From corner to corner of the cell of "AB": two characters reach from x 60 to 91, and rows 60
  // to 75.
  graph.line(60, 60, 91, 75);
  ASSERT_TRUE(words().empty());
  // This sets A's pixels again, yet only the new text "A" is listed; "AB" was dropped for good
  // when the line changed it.
  letter(60, 60, "A");
  EXPECT_EQ(words(), Words{"A"});
}

TEST_F(GraphWords, DrawingTheSameTextOverItselfIsNotANewText) {
  letter(20, 20, "Frame", 3);
  read_key();
  letter(20, 20, "Frame", 3);
  EXPECT_EQ(words(), Words{"Frame"});
  EXPECT_TRUE(graph.words().changes_since_key_read().empty());
}

TEST_F(GraphWords, DrawingATextOverItselfLeavesThePictureAsItWas) {
  letter(20, 20, "Frame", 3);
  const Screen before = screen();
  // The generation must stand still when a redraw changes no pixel, or the same picture would be
  // presented again.
  const auto generation = host.machine.video.generation;
  letter(20, 20, "Frame", 3);
  EXPECT_TRUE(SamePixels(screen(), before));
  EXPECT_EQ(host.machine.video.generation, generation) << "nothing to present";
  // Once a drawing has changed a pixel of it, drawing it again mends it, as a new text.
  graph.setcolor(0);
  // A slightly sloping line in the background colour; between x 20 and 99, where the text stands,
  // it passes through about rows 21 to 25.
  graph.line(0, 20, 319, 35);
  ASSERT_FALSE(SamePixels(screen(), before));
  letter(20, 20, "Frame", 3);
  EXPECT_EQ(words(), Words{"Frame"});
  for (int y = 20; y < 36; ++y) {
    for (int x = 20; x < 100; ++x) {
      // Only pixels that were lit in colour 3 before the damage are compared, one by one, over the
      // text's cell of 80 by 16.
      if (before[y * machine::kGraphicsWidth + x] != 3) continue;
      ASSERT_EQ(pixel(x, y), 3) << x << "," << y;
    }
  }
}

TEST_F(GraphWords, TheSameWordsInAnotherColourOrPlaceAreAnotherText) {
  letter(20, 20, "Frame", 3);
  letter(20, 20, "Frame", 1);  // changes every pixel of the first
  ASSERT_EQ(graph.words().on_show().size(), 1u);
  EXPECT_EQ(graph.words().on_show()[0].color, 1);
  // Equal words are not merged: the place is part of what a text is, so both entries stand.
  letter(20, 100, "Frame", 1);
  EXPECT_EQ(words(), (Words{"Frame", "Frame"}));
}

TEST_F(GraphWords, TextsThatShareAPixelBothGoWhenItChanges) {
  graph.settextstyle(DefaultFont, 0, 1);
  graph.setcolor(2);
  graph.outtextxy(50, 50, "H");
  graph.outtextxy(50, 50, "I");  // the same colour over the first: both stand
  ASSERT_EQ(words(), (Words{"H", "I"}));
  // A pixel that only H set (its left leg, where I has none) takes H alone off.
  int h_only = -1;
  for (int y = 50; y < 58 && h_only < 0; ++y) {
    if (pixel(50, y) == 2 || pixel(51, y) == 2) h_only = y;
  }
  ASSERT_GE(h_only, 0);
  const int h_x = pixel(50, h_only) == 2 ? 50 : 51;
  graph.setcolor(1);
  graph.line(h_x, h_only, h_x, h_only);
  ASSERT_EQ(words(), Words{"I"});
  // Every lit pixel left is I's; changing any one of them takes I off.
  int shared_y = -1;
  for (int y = 50; y < 58 && shared_y < 0; ++y) {
    if (pixel(53, y) == 2 || pixel(54, y) == 2) shared_y = y;
  }
  ASSERT_GE(shared_y, 0);
  // Both middle columns are covered because the search accepted a row with either one lit.
  graph.line(53, shared_y, 54, shared_y);
  EXPECT_TRUE(words().empty());
}

// The texts are drawn out of order on purpose: the result is sorted by line from the top, then
// from left to right. B starts 4 pixels lower than A and C, little enough against a height of 16
// to count as the same line.
TEST_F(GraphWords, TextsOnOneLineAreReadLeftToRightAndJoined) {
  letter(200, 60, "C");
  letter(100, 64, "B");  // a little lower, yet on the same line
  letter(0, 60, "A");
  letter(0, 120, "Next");
  letter(0, 0, "Top");
  EXPECT_EQ(words(), (Words{"Top", "A", "B", "C", "Next"}));
  EXPECT_EQ(graph.words().lines(), (Words{"Top", "A B C", "Next"}));
}

TEST_F(GraphWords, ChangesSinceTheLastKeyReadTellWhatAppearedAndWhatWent) {
  letter(0, 0, "Title");
  letter(0, 50, "Gone soon");
  // Before the first key read everything on show has appeared.
  EXPECT_EQ(words_of(graph.words().changes_since_key_read().appeared),
            (Words{"Title", "Gone soon"}));
  read_key();
  EXPECT_TRUE(graph.words().changes_since_key_read().empty());
  letter(0, 50, "Gone soon", 0);
  letter(0, 100, "New");
  letter(0, 150, "Fleeting");
  // Drawn and erased between two key reads, this text is in neither list, because only the state
  // at the mark and the state now are compared.
  letter(0, 150, "Fleeting", 0);
  const auto changes = graph.words().changes_since_key_read();
  EXPECT_EQ(words_of(changes.appeared), Words{"New"});
  EXPECT_EQ(words_of(changes.went), Words{"Gone soon"});
  read_key();
  EXPECT_TRUE(graph.words().changes_since_key_read().empty());
}

TEST_F(GraphWords, ATextClearedAndDrawnAgainBetweenKeysIsNoChange) {
  letter(0, 0, "Board");
  read_key();
  graph.clearviewport();
  // The new drawing has the same words, place, style and colour as the one cleared, so the two
  // states compare equal although the text was off show in between.
  letter(0, 0, "Board");
  EXPECT_TRUE(graph.words().changes_since_key_read().empty());
}

TEST_F(GraphWords, StrokedTextIsSaidWithItsFontAndCell) {
  const int number = graph.registerbgifont(images::kTriplexFont);
  ASSERT_EQ(number, TriplexFont);
  graph.settextstyle(TriplexFont, 0, 1);
  graph.setcolor(2);
  graph.outtextxy(202, 75, "Player One");
  const auto said = graph.words().on_show();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].words, "Player One");
  EXPECT_EQ(said[0].font, TriplexFont);
  EXPECT_EQ(said[0].size, 1);
  EXPECT_EQ(said[0].top, 75);
  EXPECT_EQ(said[0].height, 16);
  // The width of a stroked font is not a plain multiple of 8 as with the default font, so it is
  // checked against textwidth().
  EXPECT_EQ(said[0].width, graph.textwidth("Player One"));
}

TEST_F(GraphWords, OutTextIsSaidWhereTheCurrentPositionStood) {
  graph.settextstyle(DefaultFont, 0, 1);
  graph.outtext("Left");
  graph.outtext("Right");
  const auto said = graph.words().on_show();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[1].words, "Right");
  // "Left" is four characters of 8 pixels, which moves the current position from 0 to 32. lines()
  // still puts a blank between the two, though their cells touch.
  EXPECT_EQ(said[1].left, 32);
  EXPECT_EQ(graph.words().lines(), Words{"Left Right"});
}

TEST_F(GraphWords, ClosingGraphicsLeavesTheTextScreensRowsToSay) {
  letter(0, 0, "Graphics");
  graph.closegraph();
  EXPECT_TRUE(words().empty());
  console.write("  Hello there  ");
  console.write_line();
  console.write_line();
  console.text_color(12);
  console.write("Bye");
  const auto said = graph.words().on_show();
  ASSERT_EQ(said.size(), 2u);
  // Text screen places are given in pixels, 8 to a character: two leading blanks put the left edge
  // at 16, and 11 characters make 88. The blanks themselves are trimmed.
  EXPECT_EQ(said[0], (SaidText{"Hello there", 16, 0, 88, 8, 0, 1, 7}));
  // The second write_line() leaves row 1 empty, which says nothing, so "Bye" is in row 2 at top
  // 16, with the colour 12 set just before.
  EXPECT_EQ(said[1], (SaidText{"Bye", 0, 16, 24, 8, 0, 1, 12}));
}

TEST_F(GraphWords, ChangesAcrossAModeSwitchTellTheOldScreenGoneAndTheNewOneAppeared) {
  letter(0, 0, "Credits");
  read_key();
  graph.closegraph();
  console.write("A poem");
  console.write_line();
  // The mark was set in graphics mode and is compared with a text screen here, so it must outlive
  // closegraph().
  auto changes = graph.words().changes_since_key_read();
  EXPECT_EQ(words_of(changes.went), Words{"Credits"});
  EXPECT_EQ(words_of(changes.appeared), Words{"A poem"});
  read_key();
  std::int16_t driver = kCgaDriver;
  std::int16_t mode = kCgaC3Mode;
  graph.initgraph(driver, mode, "");
  letter(0, 0, "Title");
  changes = graph.words().changes_since_key_read();
  EXPECT_EQ(words_of(changes.went), Words{"A poem"});
  EXPECT_EQ(words_of(changes.appeared), Words{"Title"});
}

TEST_F(GraphWords, OpeningGraphicsAgainForgetsTheTextsOfBefore) {
  letter(0, 0, "Before");
  std::int16_t driver = kCgaDriver;
  std::int16_t mode = kCgaC3Mode;
  graph.initgraph(driver, mode, "");
  EXPECT_TRUE(words().empty());
  // The map of which pixel is whose starts afresh too: a line where the old text
  // stood takes nothing off.
  letter(100, 100, "After");
  graph.setcolor(3);
  // This crosses the place where "Before" stood and stays well clear of "After" at 100,100. A
  // stale owner left in the map could wrongly take a text off.
  graph.line(0, 0, 40, 15);
  EXPECT_EQ(words(), Words{"After"});
}

}  // namespace
}  // namespace glimtok::graphics::testing
