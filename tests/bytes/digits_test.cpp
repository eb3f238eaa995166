// Fixed-width digits as the messages print them.

#include "bytes/digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace glimtok::bytes {
namespace {

TEST(PaddedDigits, ZeroPadsToTheWidthAndNeverCuts) {
  const struct {
    std::uint32_t value;
    std::uint32_t base;
    std::size_t width;
    std::string_view digits;
  } cases[] = {
      {0, 10, 3, "000"},
      {2, 10, 3, "002"},
      {101, 10, 3, "101"},
      {1234, 10, 3, "1234"},
      {0, 16, 4, "0000"},
      {0x0D, 16, 2, "0D"},
      {0xC3, 16, 2, "C3"},
      {0xFFFF, 16, 4, "FFFF"},
      {0xFFFFFFFFu, 16, 4, "FFFFFFFF"},
      {4294967295u, 10, 1, "4294967295"},
      {5, 2, 4, "0101"},
      {7, 10, 0, "7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(padded_digits(c.value, c.base, c.width), c.digits)
        << c.value << " in base " << c.base << ", width " << c.width;
  }
}

}  // namespace
}  // namespace glimtok::bytes
