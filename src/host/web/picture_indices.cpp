#include "host/web/picture_indices.h"

#include "machine/character_rom.h"
#include "machine/display.h"

namespace glimtok::web {

const std::int32_t* IndexedPicture::header() {
  header_ = {
      graphics ? 1 : 0, width,
      height,           cursor_row,
      cursor_column,    static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(pixels.data()))};
  return header_.data();
}

IndexedPicture picture_indices(const machine::VideoMemory& video) {
  IndexedPicture picture;
  picture.cursor_row = video.cursor.row;
  picture.cursor_column = video.cursor.column;
  if (video.mode == machine::VideoMode::Graphics320) {
    picture.graphics = true;
    picture.width = machine::kGraphicsWidth;
    picture.height = machine::kGraphicsHeight;
    picture.pixels.assign(video.pixels.begin(), video.pixels.end());
    for (std::uint8_t& pixel : picture.pixels) pixel &= 3;
    return picture;
  }
  picture.width = machine::kTextPixelWidth;
  picture.height = machine::kTextPixelHeight;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int row = 0; row < machine::kTextRows; ++row) {
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const machine::TextCell& cell = video.cell(row, column);
      const machine::CharacterGlyph& glyph = machine::kCharacterRom[cell.character];
      const std::uint8_t foreground = cell.attribute & 0x0F;
      const std::uint8_t background = (cell.attribute >> 4) & 0x07;
      for (int y = 0; y < 8; ++y) {
        std::uint8_t* out =
            &picture.pixels[static_cast<std::size_t>(row * 8 + y) * picture.width + column * 8];
        for (int x = 0; x < 8; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? foreground : background;
      }
    }
  }
  return picture;
}

}  // namespace glimtok::web
