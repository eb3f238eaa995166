/*
 * Scales a picture in two passes: changed source rows are scaled across into wide_rows_, then each
 * output row is copied or blended from one or two of those. axis_taps works out the sampling of
 * both passes beforehand, in whole numbers. Scaler::scale finds the changes by comparing with the
 * picture kept from the last call, so the target must still hold what was drawn then; if it does
 * not, forget has to come first.
 */
#include "host/picture/scaler.h"

#include <algorithm>
#include <cstring>

namespace glimtok::host {
namespace {

// Red and blue are mixed in one multiplication, green in another: with
// weights of at most 256 no channel reaches into its neighbour. Weights that
// add up to 256 give a colour mixed with itself, or with weight 0, exactly back.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight_b) {
  const std::uint32_t weight_a = AxisTaps::kWholeWeight - weight_b;
  // The added 0x80 in each channel rounds to nearest: 0 and 255 at weight 128 give (32640 + 128)
  // >> 8 = 128. The top byte is masked off and comes out as 0.
  const std::uint32_t red_blue =
      ((a & 0xFF00FF) * weight_a + (b & 0xFF00FF) * weight_b + 0x800080) >> 8 & 0xFF00FF;
  const std::uint32_t green =
      ((a & 0x00FF00) * weight_a + (b & 0x00FF00) * weight_b + 0x008000) >> 8 & 0x00FF00;
  return red_blue | green;
}

// Both pictures must have the same width and contain the row; scale compares only after it has
// found the sizes equal.
bool rows_differ(const machine::Picture& a, const machine::Picture& b, int row) {
  const auto* first = a.rgb.data() + static_cast<std::size_t>(row) * a.width;
  const auto* second = b.rgb.data() + static_cast<std::size_t>(row) * b.width;
  return std::memcmp(first, second, sizeof(std::uint32_t) * a.width) != 0;
}

}  // namespace

Rect letterbox(int target_width, int target_height) {
  Rect area;
  // Cross-multiplying compares the shapes without fractions. A 1920x1080 target is wider than 4:3,
  // so the area is 1440x1080 at x = 240.
  if (target_width * 3 >= target_height * 4) {
    area.height = target_height;
    area.width = target_height * 4 / 3;
  } else {
    area.width = target_width;
    area.height = target_width * 3 / 4;
  }
  area.x = (target_width - area.width) / 2;
  area.y = (target_height - area.height) / 2;
  return area;
}

std::optional<PicturePoint> picture_point(const Rect& area, double x, double y, int picture_width,
                                          int picture_height) {
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  // The right and bottom edges are outside, so neighbouring regions never share a point.
  if (x < area.x || y < area.y || x >= area.x + area.width || y >= area.y + area.height) {
    return std::nullopt;
  }
  return PicturePoint{(x - area.x) * picture_width / area.width,
                      (y - area.y) * picture_height / area.height};
}

AxisTaps axis_taps(int source_size, int output_size) {
  AxisTaps axis;
  if (source_size <= 0 || output_size <= 0) return axis;
  // Rounded up, so the enlarged axis is never shorter than the output. For 2 source pixels and 3
  // output pixels the multiple is 2 and the enlarged axis 4 long; the taps become pixel 0, an even
  // blend of 0 and 1 (weight 128), and pixel 1.
  const std::int64_t multiple = std::max(1, (output_size + source_size - 1) / source_size);
  const std::int64_t enlarged = source_size * multiple;
  // The centre of output pixel o lies at ((2o + 1) * enlarged - output) / (2 * output)
  // in the enlarged axis; it falls between pixel j and j + 1 of it.
  const std::int64_t denominator = 2 * static_cast<std::int64_t>(output_size);
  axis.taps.resize(output_size);
  for (int o = 0; o < output_size; ++o) {
    const std::int64_t centre = std::max<std::int64_t>(0, (2 * o + 1) * enlarged - output_size);
    std::int64_t j = centre / denominator;
    std::int64_t fraction = centre % denominator;
    if (j >= enlarged - 1) {
      j = enlarged - 1;
      fraction = 0;
    }
    AxisTaps::Tap& tap = axis.taps[o];
    // Dividing by the multiple leads from the enlarged axis back to source pixels. Where j and j +
    // 1 are copies of the same one, no blend is needed.
    tap.first = static_cast<int>(j / multiple);
    tap.second = static_cast<int>((j + 1) / multiple);
    tap.weight = static_cast<std::uint32_t>((fraction * AxisTaps::kWholeWeight + denominator / 2) /
                                            denominator);
    // A fraction just below 1 can round up to the whole weight; the output pixel is then simply
    // the second source pixel.
    if (tap.weight == AxisTaps::kWholeWeight) {
      tap.first = tap.second;
      tap.weight = 0;
    }
    // At equal sizes the last output pixel has a second tap one past the source's end. Folding it
    // onto the first keeps every index in range, also for code that looks at `second` when the
    // weight is 0.
    if (tap.second >= source_size || tap.weight == 0 || tap.first == tap.second) {
      tap.second = tap.first;
      tap.weight = 0;
    }
  }
  return axis;
}

// Leaves wide_rows_ zeroed and last_ untouched: scale must go on to refill every row and keep the
// picture. The whole target is blackened because the borders are not drawn again later.
void Scaler::prepare(const machine::Picture& picture, const Target& target) {
  target_width_ = target.width;
  target_height_ = target.height;
  area_ = letterbox(target.width, target.height);
  columns_ = axis_taps(picture.width, area_.width);
  rows_ = axis_taps(picture.height, area_.height);
  wide_rows_.assign(static_cast<std::size_t>(picture.height) * area_.width, 0);
  for (int row = 0; row < target.height; ++row) {
    std::fill_n(target.pixels + static_cast<std::size_t>(row) * target.pitch, target.width, 0u);
  }
  valid_ = true;
}

// Relies on columns_, area_ and wide_rows_ from a prepare for this picture's size. The result is
// kept, so several output rows can share it, in this call and in later ones.
void Scaler::scale_row(const machine::Picture& picture, int source_row) {
  const std::uint32_t* in =
      picture.rgb.data() + static_cast<std::size_t>(source_row) * picture.width;
  std::uint32_t* out = wide_rows_.data() + static_cast<std::size_t>(source_row) * area_.width;
  for (int x = 0; x < area_.width; ++x) {
    const AxisTaps::Tap& tap = columns_.taps[x];
    out[x] = tap.weight == 0 ? in[tap.first] : blend(in[tap.first], in[tap.second], tap.weight);
  }
}

void Scaler::remember(const machine::Picture& picture, const std::vector<bool>& changed,
                      bool full) {
  // Only the changed rows differ from what was kept: copying those alone spares
  // a whole picture's copy on every present.
  if (full) {
    last_ = picture;
    return;
  }
  for (int row = 0; row < picture.height; ++row) {
    if (!changed[row]) continue;
    const std::size_t first = static_cast<std::size_t>(row) * picture.width;
    const auto from = static_cast<std::ptrdiff_t>(first);
    std::copy_n(picture.rgb.begin() + from, picture.width, last_.rgb.begin() + from);
  }
}

RowSpan Scaler::scale(const machine::Picture& picture, const Target& target) {
  // Only sizes are compared, not the target's pixel pointer: a new buffer of the same size does
  // not by itself cause a full draw.
  const bool full = !valid_ || target.width != target_width_ || target.height != target_height_ ||
                    picture.width != last_.width || picture.height != last_.height;
  if (full) prepare(picture, target);
  // A tiny target can leave no area: 1x1 gives a height of 1 * 3 / 4 = 0. The picture is still
  // kept, so that the next call finds matching sizes and does not clear again.
  if (area_.width <= 0 || area_.height <= 0) {
    last_ = picture;
    return full ? RowSpan{0, target.height} : RowSpan{};
  }

  std::vector<bool> changed(picture.height, full);
  for (int row = 0; row < picture.height; ++row) {
    if (!full) changed[row] = rows_differ(picture, last_, row);
    if (changed[row]) scale_row(picture, row);
  }

  // A partial draw starts with an inverted span, which stays empty if no row is written and
  // otherwise shrinks to fit. Writing rows 10 and 12 gives [10, 13), with the untouched row 11
  // inside.
  RowSpan span{full ? 0 : target.height, full ? target.height : 0};
  for (int y = 0; y < area_.height; ++y) {
    const AxisTaps::Tap& tap = rows_.taps[y];
    // A blended row depends on two source rows, so a change in either redraws it; the unchanged
    // one is still in wide_rows_ from an earlier call.
    if (!changed[tap.first] && !changed[tap.second]) continue;
    const std::uint32_t* upper =
        wide_rows_.data() + static_cast<std::size_t>(tap.first) * area_.width;
    const std::uint32_t* lower =
        wide_rows_.data() + static_cast<std::size_t>(tap.second) * area_.width;
    std::uint32_t* out =
        target.pixels + static_cast<std::size_t>(area_.y + y) * target.pitch + area_.x;
    if (tap.weight == 0) {
      std::memcpy(out, upper, sizeof(std::uint32_t) * area_.width);
    } else {
      for (int x = 0; x < area_.width; ++x) {
        out[x] = blend(upper[x], lower[x], tap.weight);
      }
    }
    span.first = std::min(span.first, area_.y + y);
    span.end = std::max(span.end, area_.y + y + 1);
  }
  // Comes after the comparison, which needs the previous picture in last_.
  remember(picture, changed, full);
  return span;
}

}  // namespace glimtok::host
