#pragma once
// The names that key scripts and recordings give the keys without a character
// of their own, and the modifier prefixes before them ("Shift+F5").

#include <optional>
#include <string_view>

#include "machine/bios_keys.h"

namespace glimtok::host {

// "Enter", "PgDn", "F5", ...
std::string_view key_name(machine::NamedKey key);
std::optional<machine::NamedKey> key_from_name(std::string_view name);

// "Shift+", "Ctrl+", "Alt+"; empty for no modifier.
std::string_view modifier_prefix(machine::Modifier modifier);

// A name with its modifier prefix taken off: "Alt+x" is Alt and "x".
struct ModifiedName {
  machine::Modifier modifier = machine::Modifier::None;
  std::string_view name;
};
ModifiedName split_modifier(std::string_view text);

}  // namespace glimtok::host
