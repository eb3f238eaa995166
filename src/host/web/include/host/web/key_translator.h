#pragma once
// A page's keyboard events as BIOS key codes. `KeyboardEvent.key` gives the
// characters, so the player's layout decides the letter; `code` gives the
// keys without a character and the Alt and Ctrl combinations. The browser
// keeps its own shortcuts (reload, close, new tab, address bar, zoom).

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/keyboard.h"

namespace glimtok::web {

// KeyboardEvent's modifier state, one bit each.
enum ModifierBit : std::uint8_t {
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
  kMeta = 8,
  kAltGraph = 16,  // getModifierState("AltGraph"): the key types a character
};

// What a key press asks of the page rather than of the program.
enum class PageCommand : std::uint8_t { None, ToggleFullscreen, CtrlBreak };

struct KeyOutcome {
  std::optional<machine::BiosKey> key;
  PageCommand command = PageCommand::None;
  // The page takes the event (no scrolling, no find-as-you-type); otherwise the browser acts.
  bool taken = false;

  friend bool operator==(const KeyOutcome&, const KeyOutcome&) = default;
};

// A keydown event (also a repeat).
KeyOutcome translate_key(std::string_view key, std::string_view code, std::uint8_t modifiers);

}  // namespace glimtok::web
