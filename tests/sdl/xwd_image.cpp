/*
 * Turns the bytes of an XWD picture into rows of 0xRRGGBB values for the tests. The fixed header
 * is read first, and the version, pixmap format and pixel size it gives decide whether the file is
 * taken at all. Its other fields say where the pixels start, how far apart the rows lie and which
 * bits of a pixel hold each colour. Each pixel is then put together from its bytes in the file's
 * order and split by the three masks.
 */
#include "xwd_image.h"

#include <array>
#include <bit>

namespace glimtok::sdl::testing {
namespace {

// The header: 25 32-bit fields, most significant byte first.
enum Field : int {
  // The values are positions counted in 32-bit words, so kRedMask at 14 starts at byte 56.
  kHeaderSize = 0,
  kFileVersion = 1,
  kPixmapFormat = 2,
  kPixmapWidth = 4,
  kPixmapHeight = 5,
  kByteOrder = 7,
  kBitsPerPixel = 11,
  kBytesPerLine = 12,
  kRedMask = 14,
  kGreenMask = 15,
  kBlueMask = 16,
  kColourCount = 19,
  kFieldCount = 25,
};
constexpr std::uint32_t kZPixmap = 2;
constexpr std::size_t kColourEntryBytes = 12;

// The caller must make sure that four bytes exist from `at` on. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended into the higher bits. Bytes 00 00 01 40 give 320.
std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Scales a channel of any width up to the range 0 to 255. With mask 0xF800, shift is 11 and top is
// 31, so a stored 31 gives 255 and a stored 16 gives 131. A zero mask has to leave early:
// countr_zero would return 32, and shifting by that is undefined.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint32_t value = (pixel & mask) >> shift;
  const std::uint32_t top = mask >> shift;
  return value * 255 / top;
}

}  // namespace

std::optional<XwdImage> parse_xwd(std::string_view bytes) {
  if (bytes.size() < kFieldCount * 4) return std::nullopt;
  std::array<std::uint32_t, kFieldCount> header{};
  for (int i = 0; i < kFieldCount; ++i) header[i] = big_endian(bytes, i * 4);
  if (header[kFileVersion] != 7 || header[kPixmapFormat] != kZPixmap) return std::nullopt;
  const std::uint32_t bits = header[kBitsPerPixel];
  if (bits != 32 && bits != 24) return std::nullopt;

  XwdImage image;
  image.width = static_cast<int>(header[kPixmapWidth]);
  image.height = static_cast<int>(header[kPixmapHeight]);
  const std::size_t line = header[kBytesPerLine];
  // The header's own size is used, not 100, because the window's name follows the fields and is
  // counted in it. With a header of 107 bytes and 256 colours the pixels start at 107 + 3072 =
  // 3179.
  const std::size_t data =
      header[kHeaderSize] + static_cast<std::size_t>(header[kColourCount]) * kColourEntryBytes;
  if (bytes.size() < data + line * image.height) return std::nullopt;
  const bool most_significant_first = header[kByteOrder] == 1;
  const std::size_t step = bits / 8;
  image.rgb.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Rows are `line` bytes apart, not width * step, since a row may end in padding.
      const std::size_t at = data + y * line + x * step;
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < step; ++i) {
        const std::uint32_t byte = static_cast<unsigned char>(bytes[at + i]);
        // Bytes 11 22 33 become 0x112233 with the most significant first, otherwise 0x332211.
        pixel |= most_significant_first ? byte << (8 * (step - 1 - i)) : byte << (8 * i);
      }
      image.rgb.push_back(channel(pixel, header[kRedMask]) << 16 |
                          channel(pixel, header[kGreenMask]) << 8 |
                          channel(pixel, header[kBlueMask]));
    }
  }
  return image;
}

}  // namespace glimtok::sdl::testing
