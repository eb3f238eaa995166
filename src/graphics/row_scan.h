#pragma once
// Searches along a row of pixels, one byte a pixel, eight pixels at a time:
// where the flood's runs begin and end, and whether two runs are alike.

#include <bit>
#include <cstdint>
#include <cstring>

namespace glimtok::graphics {

namespace row_scan_detail {

constexpr std::uint64_t kLowBits = 0x0101010101010101u;
constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7Fu;

inline std::uint64_t load8(const std::uint8_t* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The top bit of each byte of `word` that is (or, with `equal` false, is not) `color`.
inline std::uint64_t matching(std::uint64_t word, std::uint8_t color, bool equal) {
  const std::uint64_t x = word ^ (kLowBits * color);
  // Exact per byte, unlike the borrow trick: no byte's answer leaks into the next.
  const std::uint64_t zero = ~(((x & kLowSeven) + kLowSeven) | x | kLowSeven);
  return equal ? zero : zero ^ ~kLowSeven;
}

}  // namespace row_scan_detail

// The first x from `from` to `last` whose pixel is (or is not) `color`; last + 1 if none.
inline int first_where(const std::uint8_t* row, int from, int last, std::uint8_t color,
                       bool equal) {
  using namespace row_scan_detail;
  int x = from;
  for (; x + 7 <= last; x += 8) {
    const std::uint64_t found = matching(load8(row + x), color, equal);
    if (found != 0) return x + std::countr_zero(found) / 8;
  }
  for (; x <= last; ++x) {
    if ((row[x] == color) == equal) return x;
  }
  return last + 1;
}

// The last x from `from` down to `first` whose pixel is (or is not) `color`; first - 1 if none.
inline int last_where(const std::uint8_t* row, int from, int first, std::uint8_t color,
                      bool equal) {
  using namespace row_scan_detail;
  int x = from;
  for (; x - 7 >= first; x -= 8) {
    const std::uint64_t found = matching(load8(row + x - 7), color, equal);
    if (found != 0) return x - 7 + (63 - std::countl_zero(found)) / 8;
  }
  for (; x >= first; --x) {
    if ((row[x] == color) == equal) return x;
  }
  return first - 1;
}

// Whether two runs of pixels are the same, eight at a time, the last eight
// overlapping the eight before: runs are short.
inline bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, int count) {
  using namespace row_scan_detail;
  if (count < 8) {
    for (int i = 0; i < count; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  std::uint64_t differ = load8(a + count - 8) ^ load8(b + count - 8);
  for (int i = 0; i + 8 <= count; i += 8) differ |= load8(a + i) ^ load8(b + i);
  return differ == 0;
}

}  // namespace glimtok::graphics
