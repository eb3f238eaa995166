/*
 * Decodes the character at the front of a UTF-8 text into its code and byte length, or gives
 * nothing when the text is empty, cut short or malformed.
 */
#include "host/sdl/utf8.h"

#include <array>

namespace glimtok::sdl {

std::optional<Utf8Character> utf8_character(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return Utf8Character{first, 1};
  // 0xC0 and 0xC1 start only overlong forms, 0xF5 and above only codes beyond U+10FFFF.
  const std::size_t length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc2 ? 2 : 0;
  if (length == 0 || first > 0xf4 || text.size() < length) return std::nullopt;
  // Keeps the first byte's payload bits: for E2 82 AC, length 3 masks with 0x0f, and the code
  // grows 0x2, 0x82, 0x20AC.
  char32_t character = first & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return std::nullopt;
    character = character << 6 | (byte(i) & 0x3f);
  }
  constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  if (character < kSmallest[length] || (character >= 0xd800 && character <= 0xdfff) ||
      character > 0x10ffff) {
    return std::nullopt;
  }
  return Utf8Character{character, length};
}

}  // namespace glimtok::sdl
