// Text: the 8x8 bitmap font and the stroked fonts, their styles and metrics.

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "file_names.h"
#include "graphics/graph.h"
#include "machine/character_rom.h"
#include "raster.h"

namespace glimtok::graphics {
namespace {

constexpr int kFontCount = 5;
constexpr int kMaxCharSize = 10;
constexpr int kBitmapCell = 8;
// The largest text whose pixels are told apart while its shape is found: a
// few times the screen.
constexpr std::size_t kMostVisitedMap = std::size_t{1} << 20;

struct Scale {
  int num;
  int den;
  constexpr int apply(int units) const { return units * num / den; }
};

// By size, 1 to 10; larger sizes are stored as 10.
constexpr std::array<Scale, kMaxCharSize + 1> kStrokeScales = {{
    {1, 1},  // unused: sizes start at 1
    {3, 5},
    {2, 3},
    {3, 4},
    {1, 1},
    {4, 3},
    {5, 3},
    {2, 1},
    {5, 2},
    {3, 1},
    {4, 1},
}};

// The files the library would read a stroked font from, by font number.
constexpr std::array<std::string_view, kFontCount> kFontFiles = {"", "TRIP.CHR", "LITT.CHR",
                                                                 "SANS.CHR", "GOTH.CHR"};

std::uint8_t as_character(char c) {
  return static_cast<std::uint8_t>(c);
}

int advance_units(const StrokeFontView& font, std::string_view text) {
  int sum = 0;
  for (char c : text) sum += font.advance(as_character(c));
  return sum;
}

int cell_height(const StrokeFontView& font, const Scale& scale) {
  return scale.apply(font.capital_height() + font.descender_depth());
}

}  // namespace

void Graph::settextstyle(int font, int direction, int size) {
  require_open();
  if (font < 0 || font >= kFontCount) {
    result_ = grInvalidFontNum;
    return;
  }
  if (font != DefaultFont && !fonts_[font]) {
    // Not registered: the library would look for its file, find none and keep the bitmap font.
    font_file_name_ = file_in_path(path_, kFontFiles[font]);
    result_ = grFontNotFound;
    font = DefaultFont;
  }
  text_ = TextSettings{font, direction, std::clamp(size, 1, kMaxCharSize)};
}

const StrokeFontView* Graph::stroked_font() const {
  if (text_.font == DefaultFont || !fonts_[text_.font]) return nullptr;
  return &*fonts_[text_.font];
}

int Graph::textwidth(std::string_view text) const {
  if (const StrokeFontView* font = stroked_font()) {
    return kStrokeScales[text_.size].apply(advance_units(*font, text));
  }
  return static_cast<int>(text.size()) * kBitmapCell * text_.size;
}

int Graph::textheight() const {
  if (const StrokeFontView* font = stroked_font()) {
    return cell_height(*font, kStrokeScales[text_.size]);
  }
  return kBitmapCell * text_.size;
}

void Graph::outtextxy(int x, int y, std::string_view text) {
  require_open();
  draw_text(x, y, text);
  finish_drawing();
}

void Graph::outtext(std::string_view text) {
  require_open();
  draw_text(position_.x, position_.y, text);
  position_.x += textwidth(text);
  finish_drawing();
}

void Graph::draw_text(int x, int y, std::string_view text) {
  const Saying saying = begin_saying(x, y, text);
  // Every pixel that text set still has its colour, so drawing it again would change none.
  if (saying == Saying::OnShowAlready) return;
  if (const StrokeFontView* font = stroked_font()) {
    draw_stroked_text(x + viewport_.left, y + viewport_.top, *font, text);
  } else if (x >= 0) {
    draw_bitmap_text(x + viewport_.left, y + viewport_.top, text);
  }
  if (saying == Saying::NewText) texts_.finish_text();
}

// As put_text_pixel, for a pixel inside the viewport, with texts_.drawing() asked once a text.
inline void Graph::set_text_pixel(int index, std::uint8_t color, bool claiming) {
  std::uint8_t& pixel = machine_.video.pixels[static_cast<std::size_t>(index)];
  if (pixel != color) {
    if (texts_.owned(index)) texts_.take_off(index);
    pixel = color;
    changed_ = true;
  }
  if (claiming) texts_.claim(index);
}

// A text in the background colour says nothing: drawing one is how a text is
// erased. Nor is drawing a text over itself a new text.
Graph::Saying Graph::begin_saying(int x, int y, std::string_view text) {
  if (color_ == 0) return Saying::Nothing;
  const TextDrawing drawing{text,   x + viewport_.left, y + viewport_.top, text_.font, text_.size,
                            color_, font_registrations_};
  if (texts_.showing(drawing)) return Saying::OnShowAlready;
  std::string words = words::said_words(text);
  if (words.empty()) return Saying::Nothing;
  texts_.begin_text(drawing, {std::move(words), drawing.x, drawing.y, textwidth(text), textheight(),
                              text_.font, text_.size, color_});
  return texts_.drawing() ? Saying::NewText : Saying::Nothing;
}

// Each character is drawn whole or, when its cell is not wholly inside the viewport, not at all.
void Graph::draw_bitmap_text(int x, int y, std::string_view text) {
  const auto color = static_cast<std::uint8_t>(color_);
  const bool claiming = texts_.drawing();
  const int block = text_.size;
  const int cell = kBitmapCell * block;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int left = x + static_cast<int>(i) * cell;
    if (!viewport_.contains(left, y) || !viewport_.contains(left + cell - 1, y + cell - 1)) {
      continue;
    }
    if (texts_.drawing()) texts_.reach(left, y, left + cell - 1, y + cell - 1);
    const machine::CharacterGlyph& glyph = machine::kCharacterRom[as_character(text[i])];
    for (int row = 0; row < kBitmapCell; ++row) {
      for (int column = 0; column < kBitmapCell; ++column) {
        if (!((glyph[row] >> (7 - column)) & 1)) continue;
        for (int by = 0; by < block; ++by) {
          for (int bx = 0; bx < block; ++bx) {
            set_text_pixel(
                (y + row * block + by) * machine::kGraphicsWidth + left + column * block + bx,
                color, claiming);
          }
        }
      }
    }
  }
}

void Graph::draw_stroked_text(int x, int y, const StrokeFontView& font, std::string_view text) {
  const StrokeShape& shape = stroke_shape(font, text);
  if (texts_.drawing() && shape.stroked) {
    texts_.reach(x + shape.reach_left, y + shape.reach_top, x + shape.reach_right,
                 y + shape.reach_bottom);
  }
  // The checks that hold for every pixel, made once for the whole text.
  const bool inside = viewport_.contains(x + shape.pixel_left, y + shape.pixel_top) &&
                      viewport_.contains(x + shape.pixel_right, y + shape.pixel_bottom);
  if (!inside) {
    for (const Point& at : shape.pixels) put_text_pixel(x + at.x, y + at.y, color_);
    return;
  }
  const auto color = static_cast<std::uint8_t>(color_);
  const bool claiming = texts_.drawing();
  for (const Point& at : shape.pixels) {
    set_text_pixel((y + at.y) * machine::kGraphicsWidth + x + at.x, color, claiming);
  }
}

// A pixel set again by a later stroke changes nothing and claims nothing more,
// so each is kept once. Origins and coordinates are scaled and truncated
// separately, the origins on the running sum of advances, as the library does.
const StrokeShape& Graph::stroke_shape(const StrokeFontView& font, std::string_view text) {
  const StrokeShapes::Style style{font_registrations_, text_.font, text_.size};
  if (const StrokeShape* kept = stroke_shapes_.find(style, text)) return *kept;
  StrokeShape shape;
  std::vector<Point> strokes;  // each stroke's two ends, drawn at (0, 0)
  const Scale scale = kStrokeScales[text_.size];
  const int baseline = cell_height(font, scale);
  int advance_sum = 0;
  for (char c : text) {
    const std::uint8_t character = as_character(c);
    const int origin_x = scale.apply(advance_sum);
    Point pen{origin_x, baseline};
    font.for_each_op(character, [&](PenOp op, int unit_x, int unit_y) {
      const Point to{origin_x + scale.apply(unit_x), baseline - scale.apply(unit_y)};
      if (op == PenOp::Draw) {
        strokes.push_back(pen);
        strokes.push_back(to);
      }
      pen = to;
    });
    advance_sum += font.advance(character);
  }
  if (strokes.empty()) return stroke_shapes_.keep(style, text, std::move(shape));

  // Every stroke lies inside the rectangle of its ends.
  shape.stroked = true;
  shape.reach_left = shape.reach_right = strokes.front().x;
  shape.reach_top = shape.reach_bottom = strokes.front().y;
  for (const Point& end : strokes) {
    shape.reach_left = std::min(shape.reach_left, end.x);
    shape.reach_right = std::max(shape.reach_right, end.x);
    shape.reach_top = std::min(shape.reach_top, end.y);
    shape.reach_bottom = std::max(shape.reach_bottom, end.y);
  }
  // A pixel visited again is harmless, so a text too large for the map keeps them.
  const int width = shape.reach_right - shape.reach_left + 1;
  const auto area = static_cast<std::size_t>(width) * (shape.reach_bottom - shape.reach_top + 1);
  std::vector<std::uint8_t> visited(area <= kMostVisitedMap ? area : 0, 0);
  shape.pixel_left = shape.reach_right;
  shape.pixel_right = shape.reach_left;
  shape.pixel_top = shape.reach_bottom;
  shape.pixel_bottom = shape.reach_top;
  for (std::size_t i = 0; i < strokes.size(); i += 2) {
    const Point from = strokes[i];
    const Point to = strokes[i + 1];
    rasterise_line(from.x, from.y, to.x, to.y, [&](int dx, int dy) {
      if (!visited.empty()) {
        std::uint8_t& seen =
            visited[static_cast<std::size_t>(dy - shape.reach_top) * width + dx - shape.reach_left];
        if (seen != 0) return;
        seen = 1;
      }
      shape.pixels.push_back({dx, dy});
      shape.pixel_left = std::min(shape.pixel_left, dx);
      shape.pixel_right = std::max(shape.pixel_right, dx);
      shape.pixel_top = std::min(shape.pixel_top, dy);
      shape.pixel_bottom = std::max(shape.pixel_bottom, dy);
    });
  }
  return stroke_shapes_.keep(style, text, std::move(shape));
}

}  // namespace glimtok::graphics
