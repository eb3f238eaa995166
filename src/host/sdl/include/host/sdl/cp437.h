#pragma once
// Typed text in the PC's character set, code page 437.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace glimtok::sdl {

// The code page 437 code of a Unicode character: printable ASCII as itself,
// others from the upper half where the code page has them; nothing otherwise.
std::optional<std::uint8_t> cp437_from_unicode(char32_t character);

// The characters of a UTF-8 text that code page 437 has, in order; the rest
// (and malformed bytes) are dropped.
std::vector<std::uint8_t> cp437_from_utf8(std::string_view text);

}  // namespace glimtok::sdl
