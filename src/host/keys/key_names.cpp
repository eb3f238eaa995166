/*
 * Translates between named keys or modifiers and their script names, using tables indexed by the
 * enum values. A table out of step with its enum would give wrong names in both directions.
 */
#include "host/keys/key_names.h"

#include <array>

namespace glimtok::host {
namespace {

using machine::Modifier;
using machine::NamedKey;

// In the order of NamedKey.
constexpr std::array<std::string_view, machine::kNamedKeyCount> kKeyNames = {
    "Enter", "Esc", "Tab",  "Backspace", "Space", "Up",  "Down", "Left", "Right",
    "Home",  "End", "PgUp", "PgDn",      "Ins",   "Del", "F1",   "F2",   "F3",
    "F4",    "F5",  "F6",   "F7",        "F8",    "F9",  "F10",  "F11",  "F12",
};

// In the order of Modifier.
constexpr std::array<std::string_view, 4> kModifierPrefixes = {"", "Shift+", "Ctrl+", "Alt+"};

}  // namespace

std::string_view key_name(NamedKey key) {
  return kKeyNames[static_cast<int>(key)];
}

std::optional<NamedKey> key_from_name(std::string_view name) {
  for (int i = 0; i < machine::kNamedKeyCount; ++i) {
    // The match is exact, case included: "enter" finds nothing.
    if (kKeyNames[i] == name) return static_cast<NamedKey>(i);
  }
  return std::nullopt;
}

std::string_view modifier_prefix(Modifier modifier) {
  return kModifierPrefixes[static_cast<int>(modifier)];
}

ModifiedName split_modifier(std::string_view text) {
  // Starts at 1 because the empty prefix at 0 would match every text.
  for (int i = 1; i < static_cast<int>(kModifierPrefixes.size()); ++i) {
    if (text.starts_with(kModifierPrefixes[i])) {
      // One prefix at most is taken off: "Ctrl+Alt+x" gives Ctrl and "Alt+x".
      return {static_cast<Modifier>(i), text.substr(kModifierPrefixes[i].size())};
    }
  }
  return {Modifier::None, text};
}

}  // namespace glimtok::host
