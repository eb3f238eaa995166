#pragma once
// Our stored form of a device driver image, as carried in the program.
//
// 24 bytes, little-endian:
//   0  magic "GTDV"   4  version (u16) = 1   6  reserved (u16) = 0
//   8  driver name, 12 bytes, NUL-padded ("CGA", "ATT", "EGAVGA", "HERC", "PC3270")
//   20 checksum (u32): FNV-1a of bytes 0 to 19

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "bytes/fnv1a.h"
#include "bytes/little_endian.h"

namespace glimtok::graphics {

inline constexpr std::size_t kDriverImageSize = 24;

// Builds an image at compile time, so the program carries it as constant data.
constexpr std::array<std::uint8_t, kDriverImageSize> make_driver_image(std::string_view name) {
  std::array<std::uint8_t, kDriverImageSize> image{'G', 'T', 'D', 'V', 1, 0, 0, 0};
  for (std::size_t i = 0; i < name.size() && i < 12; ++i) {
    image[8 + i] = static_cast<std::uint8_t>(name[i]);
  }
  bytes::write_le32(image, 20, bytes::fnv1a(std::span(image).first(20)));
  return image;
}
// The driver's name when the image is sound.
std::optional<std::string_view> read_driver_image(std::span<const std::uint8_t> image);

}  // namespace glimtok::graphics
