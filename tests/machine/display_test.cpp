/*
 * Checks the size and colours of the picture made from video memory, in graphics and in text mode.
 * Each test fills a fresh VideoMemory, renders it and looks at pixels; the text tests set no mode
 * and rely on text being the initial one.
 */
#include "machine/display.h"

#include <gtest/gtest.h>

#include "machine/character_rom.h"

namespace glimtok::machine {
namespace {

TEST(Display, GraphicsShowTheFourPaletteColours) {
  VideoMemory video;
  video.set_mode(VideoMode::Graphics320);
  video.pixel(0, 0) = 1;
  video.pixel(319, 0) = 2;
  video.pixel(5, 199) = 3;
  Picture picture = render_picture(video);
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 200);
  EXPECT_EQ(picture.at(0, 0), 0x00AAAAu);
  EXPECT_EQ(picture.at(319, 0), 0xAA00AAu);
  EXPECT_EQ(picture.at(5, 199), 0xAAAAAAu);
  EXPECT_EQ(picture.at(1, 0), 0x000000u);
}

TEST(Display, TextCellsShowTheirGlyphInForegroundAndBackgroundColours) {
  VideoMemory video;
  // Row 2, column 3: the glyph fills x 24 to 31 and y 16 to 23.
  video.cell(2, 3) = {'A', 0x1C};  // light red on blue
  Picture picture = render_picture(video);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 200);
  const CharacterGlyph& glyph = kCharacterRom['A'];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The top bit of a glyph's row is its leftmost pixel.
      const bool lit = glyph[y] & (0x80 >> x);
      EXPECT_EQ(picture.at(3 * 8 + x, 2 * 8 + y), lit ? 0xFF5555u : 0x0000AAu);
    }
  }
  EXPECT_EQ(picture.at(0, 0), 0x000000u);
}

TEST(Display, TheCursorIsAnUnderlineInItsCell) {
  VideoMemory video;
  video.cursor = {24, 79};
  Picture without = render_picture(video, false);
  Picture with = render_picture(video, true);
  for (int x = 632; x < 640; ++x) {
    EXPECT_EQ(without.at(x, 199), 0x000000u);
    EXPECT_EQ(with.at(x, 199), 0xAAAAAAu);
    // The underline is two lines high, the lowest of the cell's eight.
    EXPECT_EQ(with.at(x, 198), 0xAAAAAAu);
    EXPECT_EQ(with.at(x, 197), 0x000000u);
  }
}

}  // namespace
}  // namespace glimtok::machine
