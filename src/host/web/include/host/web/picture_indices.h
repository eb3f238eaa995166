#pragma once
// The screen as one palette colour index per source pixel, without the text
// cursor: what the page's handle gives tests and embedders.

#include <array>
#include <cstdint>
#include <vector>

#include "machine/video.h"

namespace glimtok::web {

struct IndexedPicture {
  bool graphics = false;
  int width = 0;
  int height = 0;
  int cursor_row = 0;
  int cursor_column = 0;
  std::vector<std::uint8_t> pixels;  // row by row; graphics 0..3, text 0..15

  // mode, width, height, cursor row, cursor column, address of the pixels.
  const std::int32_t* header();

 private:
  std::array<std::int32_t, 6> header_{};
};

IndexedPicture picture_indices(const machine::VideoMemory& video);

}  // namespace glimtok::web
