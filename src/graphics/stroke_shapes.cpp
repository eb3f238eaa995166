#include "graphics/stroke_shapes.h"

#include <utility>

namespace glimtok::graphics {

const StrokeShape* StrokeShapes::find(const Style& style, std::string_view text) const {
  for (std::size_t at = 0; at < used_; ++at) {
    if (kept_[at].style == style && kept_[at].text == text) return &kept_[at].shape;
  }
  return nullptr;
}

const StrokeShape& StrokeShapes::keep(const Style& style, std::string_view text,
                                      StrokeShape shape) {
  if (shape.pixels.size() > kMostPixels) {
    large_ = std::move(shape);
    return large_;
  }
  Kept& kept = kept_[used_ < kept_.size() ? used_++ : next_++ % kept_.size()];
  kept.style = style;
  kept.text.assign(text);
  kept.shape = std::move(shape);
  return kept.shape;
}

}  // namespace glimtok::graphics
