#pragma once
// The standard PC keyboard's BIOS key codes: what a key press puts into the
// keyboard buffer, by key and modifier.

#include <cstdint>
#include <optional>

#include "machine/keyboard.h"

namespace glimtok::machine {

enum class Modifier : std::uint8_t { None, Shift, Ctrl, Alt };

inline constexpr int kModifierCount = static_cast<int>(Modifier::Alt) + 1;

enum class NamedKey : std::uint8_t {
  Enter,
  Esc,
  Tab,
  Backspace,
  Space,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

inline constexpr int kNamedKeyCount = static_cast<int>(NamedKey::F12) + 1;

// The key's code with the modifier held; nothing where the BIOS gives none.
std::optional<BiosKey> bios_key(NamedKey key, Modifier modifier = Modifier::None);

// A typed printable ASCII character (32 to 126) with the scan code of its key
// on the US layout; other characters get scan code 0.
BiosKey character_key(std::uint8_t character);

// Alt with a letter A to Z (either case) or a digit 0 to 9: no character, only a scan code.
std::optional<BiosKey> alt_key(char letter_or_digit);

// Ctrl with a letter A to Z (either case): characters 1 to 26.
std::optional<BiosKey> ctrl_key(char letter);

}  // namespace glimtok::machine
