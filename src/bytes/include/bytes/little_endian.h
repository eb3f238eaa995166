#pragma once
// Little-endian fields at a byte offset, as the stored images and WAV headers
// lay them out. The caller has checked that the field fits.

#include <cstddef>
#include <cstdint>
#include <span>

namespace glimtok::bytes {

constexpr std::uint16_t read_le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

constexpr std::uint32_t read_le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return read_le16(bytes, at) | std::uint32_t{read_le16(bytes, at + 2)} << 16;
}

constexpr void write_le16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void write_le32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  write_le16(bytes, at, static_cast<std::uint16_t>(value));
  write_le16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace glimtok::bytes
