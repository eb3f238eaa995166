/*
 * Keeps copies of screen areas, one per flood, to tell later whether an area still holds the same
 * pixels. remember stores a copy, unchanged compares it with the screen, and both look the flood
 * up with find.
 */
#include "graphics/flood_memory.h"

#include <cstring>

#include "machine/video.h"
#include "row_scan.h"

namespace glimtok::graphics {
namespace {

constexpr int kWidth = machine::kGraphicsWidth;

int width_of(const PixelBox& box) {
  return box.right - box.left + 1;
}

}  // namespace

// Gives used_ when the flood is not known, which the callers test for.
std::size_t FloodMemory::find(const FloodAlike& flood) const {
  std::size_t at = 0;
  while (at < used_ && !(left_[at].flood == flood)) ++at;
  return at;
}

bool FloodMemory::unchanged(const FloodAlike& flood, const std::uint8_t* screen) const {
  const std::size_t at = find(flood);
  if (at == used_) return false;
  const Left* left = &left_[at];
  const int width = width_of(left->around);
  const std::uint8_t* kept = left->pixels.data();
  // The copy is packed without gaps, so it advances by the box's width while the screen advances
  // by kWidth.
  for (int y = left->around.top; y <= left->around.bottom; ++y, kept += width) {
    if (!same_bytes(screen + std::ptrdiff_t{y} * kWidth + left->around.left, kept, width)) {
      return false;
    }
  }
  return true;
}

void FloodMemory::remember(const FloodAlike& flood, const PixelBox& around,
                           const std::uint8_t* screen) {
  const int width = width_of(around);
  const int height = around.bottom - around.top + 1;
  if (width * height > kMostPixels) return;
  std::size_t at = find(flood);
  // A known flood reuses its slot; a new one takes a free slot, and once all are full the slots
  // are replaced in turn.
  if (at == used_) at = used_ < left_.size() ? used_++ : next_++ % left_.size();
  Left* left = &left_[at];
  left->flood = flood;
  left->around = around;
  left->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::uint8_t* kept = left->pixels.data();
  for (int y = around.top; y <= around.bottom; ++y, kept += width) {
    std::memcpy(kept, screen + std::ptrdiff_t{y} * kWidth + around.left,
                static_cast<std::size_t>(width));
  }
}

}  // namespace glimtok::graphics
