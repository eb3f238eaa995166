/*
 * Checks the little-endian readers and writers against byte patterns worked out by hand, at even
 * and odd offsets, and the 32-bit writer at compile time too.
 */
#include "bytes/little_endian.h"

#include <gtest/gtest.h>

#include <array>

namespace glimtok::bytes {
namespace {

TEST(LittleEndian, ReadsTheLowByteFirst) {
  constexpr std::array<std::uint8_t, 6> bytes = {0x00, 0x34, 0x12, 0x78, 0x56, 0xFF};
  EXPECT_EQ(read_le16(bytes, 1), 0x1234);
  // Offset 1 covers 34 12 78 56; the last of these is the highest byte.
  EXPECT_EQ(read_le32(bytes, 1), 0x56781234u);
  EXPECT_EQ(read_le32(bytes, 2), 0xFF567812u);
  EXPECT_EQ(read_le16(bytes, 4), 0xFF56);
}

TEST(LittleEndian, WritesWhatItReads) {
  std::array<std::uint8_t, 7> bytes{};
  write_le16(bytes, 0, 0xBEEF);
  write_le32(bytes, 2, 0xDEADC0DEu);
  // The untouched last byte shows that the 32-bit write at offset 2 ends at offset 5.
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 7>{0xEF, 0xBE, 0xDE, 0xC0, 0xAD, 0xDE, 0x00}));
  EXPECT_EQ(read_le16(bytes, 0), 0xBEEF);
  EXPECT_EQ(read_le32(bytes, 2), 0xDEADC0DEu);
}

constexpr std::array<std::uint8_t, 4> written() {
  std::array<std::uint8_t, 4> bytes{};
  write_le32(bytes, 0, 0x01020304u);
  return bytes;
}
static_assert(written() == std::array<std::uint8_t, 4>{4, 3, 2, 1});

}  // namespace
}  // namespace glimtok::bytes
