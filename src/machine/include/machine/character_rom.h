#pragma once
// The display adapter's 8x8 character set, used by the text screen and by
// the graphics library's font 0. Row 0 is the top; bit 7 is the leftmost pixel.
// Printable ASCII (32 to 126) has glyphs; every other code is blank.

#include <array>
#include <cstdint>

namespace glimtok::machine {

using CharacterGlyph = std::array<std::uint8_t, 8>;

extern const std::array<CharacterGlyph, 256> kCharacterRom;

}  // namespace glimtok::machine
