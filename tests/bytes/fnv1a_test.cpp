// The published FNV-1a test vectors (32 bits).

#include "bytes/fnv1a.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace glimtok::bytes {
namespace {

TEST(Fnv1a, GivesThePublishedHashes) {
  const struct {
    std::string_view text;
    std::uint32_t hash;
  } cases[] = {
      {"", 0x811c9dc5u},
      {"a", 0xe40c292cu},
      {"b", 0xe70c2de5u},
      {"foobar", 0xbf9cf968u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fnv1a(c.text), c.hash) << c.text;
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(fnv1a(bytes), c.hash) << c.text;
  }
}

TEST(Fnv1a, TakesBytesAboveSevenBitsAsUnsigned) {
  // 0xFF as a signed char would XOR in 0xFFFFFFFF and give another hash.
  constexpr std::array<std::uint8_t, 1> byte = {0xFF};
  EXPECT_EQ(fnv1a(std::string_view("\xff")), fnv1a(byte));
  EXPECT_EQ(fnv1a(byte), (kFnv1aOffsetBasis ^ 0xFFu) * kFnv1aPrime);
}

// The stored images are checked at compile time.
static_assert(fnv1a(std::string_view("a")) == 0xe40c292cu);

}  // namespace
}  // namespace glimtok::bytes
