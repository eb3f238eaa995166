/*
 * Copies the screen out as one palette index per byte, 0 to 3 in graphics mode and 0 to 15 in text
 * mode, with a header of six integers describing it.
 */
#include "host/web/picture_indices.h"

#include "machine/display.h"

namespace glimtok::web {

const std::int32_t* IndexedPicture::header() {
  // Rebuilt on each call, because the pixel address goes stale once pixels reallocates.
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
    // Only the low two bits select a colour, so 5 becomes 1.
    for (std::uint8_t& pixel : picture.pixels) pixel &= 3;
    return picture;
  }
  picture.width = machine::kTextPixelWidth;
  picture.height = machine::kTextPixelHeight;
  // Sized first, since draw_text_screen writes 640x200 elements through a bare pointer.
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  // The page draws the cursor itself.
  machine::draw_text_screen(video, false, picture.pixels.data(),
                            [](int index) { return static_cast<std::uint8_t>(index); });
  return picture;
}

}  // namespace glimtok::web
