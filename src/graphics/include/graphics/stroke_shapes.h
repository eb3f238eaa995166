#pragma once
// The pixels each stroked text sets, found once: the same text in the same
// font image and size drawn anywhere sets the same pixels moved by its place,
// in the same order. Strokes cross and meet, so a text's lines visit many of
// its pixels more than once; a shape holds each pixel once, at its first visit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/point.h"

namespace glimtok::graphics {

struct StrokeShape {
  std::vector<Point> pixels;  // from the text's place, in the order the strokes first set them
  bool stroked = false;       // whether any stroke is drawn, and so `reach` holds one
  int reach_left = 0;         // around every stroke's ends, from the text's place
  int reach_top = 0;
  int reach_right = 0;
  int reach_bottom = 0;
  int pixel_left = 0;  // around the pixels
  int pixel_top = 0;
  int pixel_right = 0;
  int pixel_bottom = 0;
};

class StrokeShapes {
 public:
  struct Style {
    std::uint32_t font_image;  // which registration of the font
    int font;
    int size;
    friend bool operator==(const Style&, const Style&) = default;
  };
  const StrokeShape* find(const Style& style, std::string_view text) const;
  const StrokeShape& keep(const Style& style, std::string_view text, StrokeShape shape);

 private:
  // The program draws a few dozen texts of at most a few thousand pixels;
  // beyond that the oldest make way, and a larger one is held only while drawn.
  static constexpr std::size_t kMostPixels = 8192;
  struct Kept {
    Style style{};
    std::string text;
    StrokeShape shape;
  };
  std::array<Kept, 64> kept_{};
  StrokeShape large_;
  std::size_t used_ = 0;
  std::size_t next_ = 0;
};

}  // namespace glimtok::graphics
