/*
 * Turns video memory into 0xRRGGBB pixels, with one renderer for each kind of mode. Both set the
 * size and resize rgb before writing, so a picture kept between calls can follow a mode change.
 */
#include "machine/display.h"

namespace glimtok::machine {
namespace {

void render_graphics(const VideoMemory& video, Picture& picture) {
  picture.width = kGraphicsWidth;
  picture.height = kGraphicsHeight;
  // Sized from the source, so the unchecked writes through out match it one for one.
  picture.rgb.resize(video.pixels.size());
  std::uint32_t* out = picture.rgb.data();
  // The mask keeps the index inside the four-entry palette: 6 gives entry 2, 0xAA00AA.
  for (std::uint8_t color : video.pixels) *out++ = kGraphicsPalette[color & 3];
}

void render_text(const VideoMemory& video, bool cursor_on, Picture& picture) {
  picture.width = kTextPixelWidth;
  picture.height = kTextPixelHeight;
  picture.rgb.resize(std::size_t{kTextPixelWidth} * kTextPixelHeight);
  draw_text_screen(video, cursor_on, picture.rgb.data(),
                   [](int index) { return kTextPalette[index]; });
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
