#include "machine/character_rom.h"

namespace glimtok::machine {

// Placeholder until the character set is drawn.
const std::array<CharacterGlyph, 256> kCharacterRom{};

}  // namespace glimtok::machine
