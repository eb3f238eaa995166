#pragma once
// Numbers in the fixed-width digits of the DOS messages ("Runtime error 002",
// "0x0D"), by hand: the C library's printf would bring its whole formatter,
// floating point too, into the page's WebAssembly for these few.

#include <cstddef>
#include <cstdint>
#include <string>

namespace glimtok::bytes {

// `value` in `base` (2 to 16, upper-case letters), with leading zeros to at least `width` digits.
inline std::string padded_digits(std::uint32_t value, std::uint32_t base, std::size_t width) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value % base]);
    value /= base;
  } while (value != 0);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace glimtok::bytes
