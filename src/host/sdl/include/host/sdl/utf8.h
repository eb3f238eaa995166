#pragma once
// UTF-8 as the window's text input and a settings file hold it: strict, so that
// a malformed byte is never taken for a character it only resembles.

#include <cstddef>
#include <optional>
#include <string_view>

namespace glimtok::sdl {

struct Utf8Character {
  char32_t character = 0;
  std::size_t length = 0;  // its bytes
};

// The character that the text starts with; nothing for a malformed start (a
// stray continuation byte, an overlong form, a surrogate, a sequence cut short,
// a code above U+10FFFF) or an empty text.
std::optional<Utf8Character> utf8_character(std::string_view text);

}  // namespace glimtok::sdl
