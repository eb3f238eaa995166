#include "machine/display.h"

#include "machine/character_rom.h"

namespace glimtok::machine {
namespace {

Picture render_graphics(const VideoMemory& video) {
  Picture picture{kGraphicsWidth, kGraphicsHeight, {}};
  picture.rgb.reserve(video.pixels.size());
  for (std::uint8_t color : video.pixels) picture.rgb.push_back(kGraphicsPalette[color & 3]);
  return picture;
}

Picture render_text(const VideoMemory& video, bool cursor_on) {
  Picture picture{kTextPixelWidth, kTextPixelHeight,
                  std::vector<std::uint32_t>(kTextPixelWidth * kTextPixelHeight)};
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = video.cell(row, column);
      const CharacterGlyph& glyph = kCharacterRom[cell.character];
      const std::uint32_t foreground = kTextPalette[cell.attribute & 0x0F];
      const std::uint32_t background = kTextPalette[(cell.attribute >> 4) & 0x07];
      const bool underline = cursor_on && row == video.cursor.row && column == video.cursor.column;
      for (int y = 0; y < 8; ++y) {
        // The cursor is the cell's two bottom scan lines in its foreground colour.
        const std::uint8_t bits = (underline && y >= 6) ? 0xFF : glyph[y];
        std::uint32_t* out = &picture.rgb[(row * 8 + y) * kTextPixelWidth + column * 8];
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
      }
    }
  }
  return picture;
}

}  // namespace

Picture render_picture(const VideoMemory& video, bool cursor_on) {
  return video.mode == VideoMode::Graphics320 ? render_graphics(video)
                                              : render_text(video, cursor_on);
}

}  // namespace glimtok::machine
