#pragma once
// The picture the display adapter sends to the monitor: video memory turned
// into RGB pixels, 320x200 in graphics mode, 640x200 in text mode.

#include <array>
#include <cstdint>
#include <vector>

#include "machine/character_rom.h"
#include "machine/video.h"

namespace glimtok::machine {

// 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 4> kGraphicsPalette = {0x000000, 0x00AAAA, 0xAA00AA,
                                                                  0xAAAAAA};
inline constexpr std::array<std::uint32_t, 16> kTextPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

inline constexpr int kTextPixelWidth = kTextColumns * 8;
inline constexpr int kTextPixelHeight = kTextRows * 8;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // row by row, 0xRRGGBB

  std::uint32_t at(int x, int y) const { return rgb[y * width + x]; }
};

// The text screen as the adapter draws it, cell by cell: every pixel's colour,
// an index into kTextPalette, stored through `out`, a pointer to the first of
// 640x200 elements row by row; `colour` maps an index to what is stored. The
// cursor, when cursor_on, is its cell's two bottom scan lines in the cell's
// foreground colour.
template <class Element, class Colour>
void draw_text_screen(const VideoMemory& video, bool cursor_on, Element* out, Colour colour) {
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = video.cell(row, column);
      const CharacterGlyph& glyph = kCharacterRom[cell.character];
      const Element foreground = colour(cell.attribute & 0x0F);
      const Element background = colour((cell.attribute >> 4) & 0x07);
      const bool underline = cursor_on && row == video.cursor.row && column == video.cursor.column;
      for (int y = 0; y < 8; ++y) {
        const std::uint8_t bits = (underline && y >= 6) ? 0xFF : glyph[y];
        Element* line = out + static_cast<std::size_t>(row * 8 + y) * kTextPixelWidth + column * 8;
        for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) ? foreground : background;
      }
    }
  }
}

// The picture of the active mode; in text mode the cursor's underline shows when cursor_on.
Picture render_picture(const VideoMemory& video, bool cursor_on = false);
// The same into a picture that is kept between calls, so a host's present allocates nothing.
void render_picture_into(const VideoMemory& video, bool cursor_on, Picture& picture);

}  // namespace glimtok::machine
