#pragma once
// The keyboard's keys without a character, as every host reads them: which
// BIOS named key each gives, and when. A host lists its own code for each row,
// in the same order, and asks here which row a press is.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "machine/bios_keys.h"

namespace glimtok::host {

enum class NamedKeyWhen : std::uint8_t {
  Always,
  KeypadAsCursor,  // the keypad's cursor keys, while they type no digit (Num Lock off)
  CtrlOrAltHeld    // otherwise the key's character comes as text
};

struct NamedKeyRow {
  machine::NamedKey key;
  NamedKeyWhen when = NamedKeyWhen::Always;
};

inline constexpr std::size_t kNamedKeyCount = 38;

// Enter, keypad Enter, Esc, Tab, Backspace, Space; the arrows, Home, End, PgUp, PgDn,
// Ins, Del; F1 to F12; the keypad's 8, 2, 4, 6, 7, 1, 9, 3, 0 and its decimal point.
extern const std::array<NamedKeyRow, kNamedKeyCount> kNamedKeyRows;

// What a host tells of a press beside its code.
struct PressState {
  bool keypad_types_digit = false;  // Num Lock on, or the key's text is a digit
  bool ctrl_or_alt = false;
};

// The named key of the code at `codes[i]`, where row i's condition holds.
template <class Code>
std::optional<machine::NamedKey> named_key_of(const std::array<Code, kNamedKeyCount>& codes,
                                              const Code& code, PressState state) {
  for (std::size_t i = 0; i < kNamedKeyCount; ++i) {
    if (!(codes[i] == code)) continue;
    const NamedKeyRow& row = kNamedKeyRows[i];
    switch (row.when) {
      case NamedKeyWhen::Always:
        return row.key;
      case NamedKeyWhen::KeypadAsCursor:
        if (state.keypad_types_digit) return std::nullopt;
        return row.key;
      case NamedKeyWhen::CtrlOrAltHeld:
        if (!state.ctrl_or_alt) return std::nullopt;
        return row.key;
    }
  }
  return std::nullopt;
}

// The one modifier the BIOS reads with a named key: Alt before Ctrl before Shift.
machine::Modifier modifier_of(bool alt, bool ctrl, bool shift);

}  // namespace glimtok::host
