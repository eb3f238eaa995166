#pragma once
// Sharp scaling of the adapter's picture into a window: the picture fills
// the largest 4:3 rectangle centred in the target, black around it. Each axis
// is first enlarged by nearest neighbour to the smallest whole multiple that
// covers the rectangle, then reduced linearly to it, so no source row or
// column is repeated unevenly and only the seams between pixels are blended.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "machine/display.h"

namespace glimtok::host {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// The 4:3 rectangle centred in a target of the given size.
Rect letterbox(int target_width, int target_height);

// A point of a picture in its own pixels, each pixel's centre at +0.5.
struct PicturePoint {
  double x = 0;
  double y = 0;
};
// Where a point of the target (a pointer's, at a target pixel's centre for
// whole coordinates + 0.5) falls on a picture of the given size shown in
// `area`; nothing in the black around it.
std::optional<PicturePoint> picture_point(const Rect& area, double x, double y, int picture_width,
                                          int picture_height);

// How one axis of the output samples the source: for each output pixel, two
// source pixels and the weight of the second.
struct AxisTaps {
  static constexpr std::uint32_t kWholeWeight = 256;

  struct Tap {
    int first = 0;
    int second = 0;
    // Of `second`, in 1/kWholeWeight; 0 when the output pixel is one source pixel.
    std::uint32_t weight = 0;
  };
  std::vector<Tap> taps;
};

AxisTaps axis_taps(int source_size, int output_size);

// A target of 0xXXRRGGBB pixels, `pitch` pixels from one row to the next.
struct Target {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// Rows [first, end) of the target that a scale wrote.
struct RowSpan {
  int first = 0;
  int end = 0;
  bool empty() const { return first >= end; }
};

// Keeps what it last drew, so that the next picture rewrites only the rows
// whose source rows changed.
class Scaler {
 public:
  // Draws the picture into the target. The first call, a new target size or
  // a new picture size draws everything, borders included; `forget` forces that too.
  RowSpan scale(const machine::Picture& picture, const Target& target);
  void forget() { valid_ = false; }

 private:
  void prepare(const machine::Picture& picture, const Target& target);
  void scale_row(const machine::Picture& picture, int source_row);
  void remember(const machine::Picture& picture, const std::vector<bool>& changed, bool full);

  bool valid_ = false;
  int target_width_ = 0;
  int target_height_ = 0;
  Rect area_;
  AxisTaps columns_;
  AxisTaps rows_;
  machine::Picture last_;
  // Each source row scaled across, once per change.
  std::vector<std::uint32_t> wide_rows_;
};

}  // namespace glimtok::host
