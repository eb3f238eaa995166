#pragma once
// What the last floods left around their regions: a flood alike over pixels
// that have not changed since takes the same region and paints it as it is
// painted already, so it can be known to change nothing without being made.
// Every frame floods its shaded circles again.

#include <array>
#include <cstdint>
#include <vector>

namespace glimtok::graphics {

struct FloodAlike {
  int x;  // the seed, on the screen
  int y;
  int border;
  int pattern;
  int color;
  friend bool operator==(const FloodAlike&, const FloodAlike&) = default;
};

// A rectangle of the screen, edges included.
struct PixelBox {
  int left;
  int top;
  int right;
  int bottom;
};

class FloodMemory {
 public:
  // Whether the pixels around the region the last flood alike took stand as it left them.
  bool unchanged(const FloodAlike& flood, const std::uint8_t* screen) const;
  // The flood has painted its region; `around` holds it and every pixel beside it.
  void remember(const FloodAlike& flood, const PixelBox& around, const std::uint8_t* screen);

 private:
  // A disc of the board with its outline takes under a thousand pixels.
  static constexpr int kMostPixels = 4096;
  struct Left {
    FloodAlike flood{};
    PixelBox around{};
    std::vector<std::uint8_t> pixels;  // of `around`, row by row
  };
  // Where the flood alike is kept; used_ when none is.
  std::size_t find(const FloodAlike& flood) const;

  std::array<Left, 32> left_{};
  std::size_t used_ = 0;
  std::size_t next_ = 0;  // the oldest, replaced when all are used
};

}  // namespace glimtok::graphics
