#include "machine/display.h"

#include "machine/character_rom.h"

namespace glimtok::machine {
namespace {

void render_graphics(const VideoMemory& video, Picture& picture) {
  picture.width = kGraphicsWidth;
  picture.height = kGraphicsHeight;
  picture.rgb.resize(video.pixels.size());
  std::uint32_t* out = picture.rgb.data();
  for (std::uint8_t color : video.pixels) *out++ = kGraphicsPalette[color & 3];
}

void render_text(const VideoMemory& video, bool cursor_on, Picture& picture) {
  picture.width = kTextPixelWidth;
  picture.height = kTextPixelHeight;
  picture.rgb.resize(kTextPixelWidth * kTextPixelHeight);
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
}

}  // namespace

void render_picture_into(const VideoMemory& video, bool cursor_on, Picture& picture) {
  if (video.mode == VideoMode::Graphics320) {
    render_graphics(video, picture);
  } else {
    render_text(video, cursor_on, picture);
  }
}

Picture render_picture(const VideoMemory& video, bool cursor_on) {
  Picture picture;
  render_picture_into(video, cursor_on, picture);
  return picture;
}

}  // namespace glimtok::machine
