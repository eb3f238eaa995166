// The empty board and the fixed frame of both modes, as they stand when the
// first key of the mode is awaited.

#include <gtest/gtest.h>

#include <algorithm>

#include "machine/character_rom.h"
#include "screen_checks.h"

namespace glimtok::gametest {
namespace {

// The bounds are inclusive: 15 columns and 12 rows on either side of the centre make a box of 31
// by 25.
bool InCircleBox(int x, int y) {
  return std::ranges::any_of(kCircles, [&](const CircleSpot& c) {
    return std::abs(x - c.x) <= 15 && std::abs(y - c.y) <= 12;
  });
}

// A cell of 16 by 16 pixels, from 6 left of the centre to 9 right of it and from 7 above to 8
// below. The upper bounds are exclusive.
bool InLabelCell(int x, int y) {
  return std::ranges::any_of(kCircles, [&](const CircleSpot& c) {
    return x >= c.x - 6 && x < c.x + 10 && y >= c.y - 7 && y < c.y + 9;
  });
}

TEST(EmptyBoard, EveryOutlineIsAClosedMagentaRingOf31By25Pixels) {
  const Picture board = ScreenAfter("3");
  for (const CircleSpot& c : kCircles) {
    SCOPED_TRACE(std::string("circle ") + c.letter);
    // The outermost points of the ring on each side. Together with the sweep at the end, which
    // allows no magenta beyond the boxes, they fix the outline's size.
    for (const auto& [x, y] :
         {std::pair{c.x - 15, c.y}, {c.x + 15, c.y}, {c.x, c.y - 12}, {c.x, c.y + 12}}) {
      EXPECT_EQ(board.pixel(x, y), kOutlineColour) << "at (" << x << "," << y << ")";
    }
    // The four points would not reveal a gap between them; an empty interior does.
    EXPECT_FALSE(Interior(board, c).empty()) << "the inside leaks out of the outline";
  }
  for (int y = 0; y < machine::kGraphicsHeight; ++y) {
    for (int x = 0; x < machine::kGraphicsWidth; ++x) {
      if (board.pixel(x, y) == kOutlineColour) {
        EXPECT_TRUE(InCircleBox(x, y))
            << "magenta beyond every outline at (" << x << "," << y << ")";
      }
    }
  }
}

TEST(EmptyBoard, EachLabelIsItsCapitalInTheBitmapFontAtDoubleSizeInCyan) {
  const Picture board = ScreenAfter("3");
  for (const CircleSpot& c : kCircles) {
    // The cast keeps the index from going negative where char is signed.
    const auto& glyph = machine::kCharacterRom[static_cast<unsigned char>(c.letter)];
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 16; ++column) {
        // Each glyph bit covers two by two pixels, and bit 7 is the leftmost. Row 5 and column 6
        // of the cell read glyph[2] and its bit 7 - 3 = 4.
        const bool ink = (glyph[row / 2] >> (7 - column / 2)) & 1;
        const int x = c.x - 6 + column, y = c.y - 7 + row;
        // Dark pixels are compared too, so stray ink within the cell fails as well.
        EXPECT_EQ(board.pixel(x, y), ink ? kLabelColour : 0)
            << "label " << c.letter << " at (" << x << "," << y << ")";
      }
    }
  }
  for (int y = 0; y < machine::kGraphicsHeight; ++y) {
    for (int x = 0; x < machine::kGraphicsWidth; ++x) {
      if (board.pixel(x, y) == kLabelColour) {
        EXPECT_TRUE(InLabelCell(x, y)) << "cyan outside the labels at (" << x << "," << y << ")";
      }
    }
  }
}

TEST(EmptyBoard, NoCircleIsShadedAndNothingElseLiesBetweenTheFrameLines) {
  const Picture board = ScreenAfter("3");
  for (const CircleSpot& c : kCircles) {
    for (const auto& [x, y] : Interior(board, c)) {
      // The label's cell is left out because it rightly holds ink; the label test above checks it
      // pixel by pixel.
      if (!InLabelCell(x, y)) {
        EXPECT_EQ(board.pixel(x, y), 0) << c.letter;
      }
    }
  }
  // Rows 36 to 159 lie strictly between the frame lines on rows 35 and 160.
  for (int y = 36; y < 160; ++y) {
    for (int x = 0; x < machine::kGraphicsWidth; ++x) {
      if (!InCircleBox(x, y)) {
        EXPECT_EQ(board.pixel(x, y), 0) << "at (" << x << "," << y << ")";
      }
    }
  }
}

struct FrameCase {
  // The key typed at the title to enter the mode; its first character also picks the name of the
  // test case.
  const char* mode_key;
  const char* banner;
  std::vector<std::pair<int, const char*>> hints;  // top row and text
};

class Frame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(Frame, LinesRunFromColumnOneToTheRightEdgeOnRows35And160) {
  const Picture screen = ScreenAfter(GetParam().mode_key);
  for (const int y : {35, 160}) {
    // Column 0 has to stay dark, since the lines begin one column further right.
    EXPECT_EQ(screen.pixel(0, y), 0) << "row " << y;
    for (int x = 1; x < machine::kGraphicsWidth; ++x) {
      EXPECT_EQ(screen.pixel(x, y), 3) << "at (" << x << "," << y << ")";
    }
  }
}

TEST_P(Frame, BannerAboveAndHintsBelowAreTheFixedTextsInLightGrey) {
  const Picture screen = ScreenAfter(GetParam().mode_key);
  ReferenceDrawing expected;
  // Integer division puts an odd spare pixel on the right: a banner 201 wide starts at (320 - 201)
  // / 2 = 59.
  const int banner_x = (320 - expected.text_width(4, 2, GetParam().banner)) / 2;
  expected.text({4, 2, 3, banner_x, 8, GetParam().banner});
  for (const auto& [top, hint] : GetParam().hints) expected.text({2, 4, 3, 1, top, hint});
  const Picture drawn = expected.picture();
  for (int y = 0; y < machine::kGraphicsHeight; ++y) {
    // The expected picture holds only the texts, so the frame lines and the board between them
    // must not be compared.
    if (y >= 35 && y <= 160) continue;
    for (int x = 0; x < machine::kGraphicsWidth; ++x) {
      ASSERT_EQ(screen.pixel(x, y), drawn.pixel(x, y)) << "at (" << x << "," << y << ")";
    }
  }
}

TEST_P(Frame, BannerIsCentredAndSitsAboveTheUpperLine) {
  const Picture screen = ScreenAfter(GetParam().mode_key);
  // The bounds start beyond each other, so a screen without a banner leaves right below left and
  // stops at the assertion.
  int left = machine::kGraphicsWidth, right = -1, top = 35, bottom = -1;
  for (int y = 0; y < 35; ++y) {
    for (int x = 0; x < machine::kGraphicsWidth; ++x) {
      if (screen.pixel(x, y) == 0) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, left) << "no banner";
  // Ink centred on the screen gives left + right = 319. The sum moves by two for each pixel of
  // shift, so a tolerance of 8 allows four pixels; ink from 60 to 255 sums to 315 and passes.
  EXPECT_NEAR(left + right, machine::kGraphicsWidth - 1, 8) << left << " to " << right;
  EXPECT_GE(top, 8);
  EXPECT_LT(bottom, 35);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Frame,
    ::testing::Values(
        FrameCase{"1", "Two Player Mode", {{165, "Press <x> to Exit Two Player Mode"}}},
        FrameCase{"3",
                  "Dumb Mode",
                  {{165, "Press <x> to Exit Dumb Mode"}, {175, "Press <q> to clear the screen"}}}),
    [](const auto& info) { return info.param.mode_key[0] == '1' ? "Match" : "Practice"; });

TEST(TurnBox, IsACyanRectangleHoldingPlayerOneInMagentaAtTheStart) {
  const Picture screen = ScreenAfter("1");
  for (int x = 200; x <= 300; ++x) {
    EXPECT_EQ(screen.pixel(x, 70), 1) << x;
    EXPECT_EQ(screen.pixel(x, 100), 1) << x;
  }
  for (int y = 70; y <= 100; ++y) {
    EXPECT_EQ(screen.pixel(200, y), 1) << y;
    EXPECT_EQ(screen.pixel(300, y), 1) << y;
  }
  // Setting the label on a screen that already shows it changes nothing, so equal screens mean it
  // was there, in the right place and colour.
  EXPECT_TRUE(SameScreen(WithTurnLabel(screen, "Player One"), screen));
  // The area searched must not include a circle outline: those are magenta too and would count as
  // a label outside its box.
  for (int y = 36; y < 120; ++y) {
    for (int x = 175; x < machine::kGraphicsWidth; ++x) {
      const bool in_box = x > 200 && x < 300 && y > 70 && y < 100;
      if (screen.pixel(x, y) == 2) {
        EXPECT_TRUE(in_box) << "label outside its box at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace glimtok::gametest
