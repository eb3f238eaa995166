#pragma once
// Fuzz input as key presses. Each byte is a typed key. A 0 byte makes the byte after it the
// scan code of a key without a character, the way the BIOS stores such keys; the pair 0, 0
// is Ctrl+Break, whose BIOS buffer entry is 0000h. A 0 byte at the very end is no key.

#include <cstdint>
#include <span>
#include <vector>

#include "host/replay/replay.h"

namespace glimtok::fuzz {

std::vector<host::ScriptKey> keys_from_bytes(std::span<const std::uint8_t> bytes);

}  // namespace glimtok::fuzz
