/*
 * Converts packed pixels into three planes with integers alone: first a luma for each pixel, then
 * one Cb and one Cr for each block of two by two. Adding half a unit before each shift rounds to
 * the nearest value. The caller provides the planes, whose pitches may be larger than their
 * widths.
 */
#include "rgb_to_yuv.h"

namespace glimtok::files {
namespace {

// BT.709 in 8-bit limited range, the weights times 2^16:
// Y = 16 + (0.1826 R + 0.6142 G + 0.0620 B), Cb = 128 + (-0.1006 R - 0.3386 G + 0.4392 B),
// Cr = 128 + (0.4392 R - 0.3989 G - 0.0403 B).
constexpr std::int32_t kYr = 11966, kYg = 40254, kYb = 4064;
// The three weights of Cb add up to 0, as do those of Cr, so any grey gives exactly 128.
constexpr std::int32_t kCbR = -6596, kCbG = -22189, kCbB = 28785;
constexpr std::int32_t kCrR = 28785, kCrG = -26145, kCrB = -2640;
constexpr std::int32_t kHalf = 1 << 15;

constexpr std::int32_t red(std::uint32_t pixel) {
  return static_cast<std::int32_t>(pixel >> 16 & 0xFF);
}
constexpr std::int32_t green(std::uint32_t pixel) {
  return static_cast<std::int32_t>(pixel >> 8 & 0xFF);
}
constexpr std::int32_t blue(std::uint32_t pixel) {
  return static_cast<std::int32_t>(pixel & 0xFF);
}

constexpr std::uint8_t luma(std::uint32_t pixel) {
  return static_cast<std::uint8_t>(
      16 + ((kYr * red(pixel) + kYg * green(pixel) + kYb * blue(pixel) + kHalf) >> 16));
}

// For white the weights add up to 56284, and (56284 * 255 + 32768) >> 16 is 219, which makes 235.
static_assert(luma(0x000000) == 16 && luma(0xFFFFFF) == 235);

}  // namespace

void rgb_to_yuv420(std::span<const std::uint32_t> pixels, int width, int height,
                   std::array<std::uint8_t*, 3> planes, std::array<int, 3> pitches) {
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
    std::uint8_t* out = planes[0] + static_cast<std::ptrdiff_t>(y) * pitches[0];
    for (int x = 0; x < width; ++x) out[x] = luma(row[x]);
  }
  // Each chroma sample from the four pixels it covers, their sums weighed once.
  for (int y = 0; y < height / 2; ++y) {
    const std::uint32_t* top = pixels.data() + static_cast<std::ptrdiff_t>(2 * y) * width;
    const std::uint32_t* bottom = top + width;
    std::uint8_t* cb = planes[1] + static_cast<std::ptrdiff_t>(y) * pitches[1];
    std::uint8_t* cr = planes[2] + static_cast<std::ptrdiff_t>(y) * pitches[2];
    for (int x = 0; x < width / 2; ++x) {
      const std::size_t left = 2 * static_cast<std::size_t>(x);
      const std::uint32_t a = top[left], b = top[left + 1], c = bottom[left], d = bottom[left + 1];
      const std::int32_t r = red(a) + red(b) + red(c) + red(d);
      const std::int32_t g = green(a) + green(b) + green(c) + green(d);
      const std::int32_t bl = blue(a) + blue(b) + blue(c) + blue(d);
      // The sums of four pixels are not divided first, so the scale is 2^18 and its half 2^17.
      // Four pure blue pixels have bl = 1020, giving Cb 128 + 112 = 240 and Cr 128 - 10 = 118.
      constexpr std::int32_t kQuarterHalf = 1 << 17;
      cb[x] =
          static_cast<std::uint8_t>(128 + ((kCbR * r + kCbG * g + kCbB * bl + kQuarterHalf) >> 18));
      cr[x] =
          static_cast<std::uint8_t>(128 + ((kCrR * r + kCrG * g + kCrB * bl + kQuarterHalf) >> 18));
    }
  }
}

}  // namespace glimtok::files
