// Key scripts: each printable character is the key that types it; `{Name}`
// names a key without a character of its own (or Ctrl+Break); `{{` types `{`.
// A lone `}` is an ordinary typed character, as every character outside braces is.

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "host/replay/replay.h"
#include "machine/bios_keys.h"

namespace glimtok::replay {
namespace {

using machine::BiosKey;
using machine::Modifier;

constexpr std::string_view kCtrlBreakName = "CtrlBreak";

struct ModifierPrefix {
  std::string_view prefix;
  Modifier modifier;
};

constexpr std::array<ModifierPrefix, 3> kModifierPrefixes = {{
    {"Shift+", Modifier::Shift},
    {"Ctrl+", Modifier::Ctrl},
    {"Alt+", Modifier::Alt},
}};

bool is_printable(unsigned char c) {
  return c >= 32 && c <= 126;
}

// Ctrl and Alt also go with a single letter (Alt with a digit too), which no named key is.
std::optional<BiosKey> modified_character(Modifier modifier, std::string_view rest) {
  if (rest.size() != 1) return std::nullopt;
  if (modifier == Modifier::Alt) return machine::alt_key(rest[0]);
  if (modifier == Modifier::Ctrl) return machine::ctrl_key(rest[0]);
  return std::nullopt;
}

std::optional<BiosKey> named_key(std::string_view name) {
  Modifier modifier = Modifier::None;
  for (const ModifierPrefix& prefix : kModifierPrefixes) {
    if (name.starts_with(prefix.prefix)) {
      modifier = prefix.modifier;
      name.remove_prefix(prefix.prefix.size());
      break;
    }
  }
  if (auto key = machine::key_from_name(name)) return machine::bios_key(*key, modifier);
  if (modifier == Modifier::None) return std::nullopt;
  return modified_character(modifier, name);
}

std::string describe_character(unsigned char c) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "character 0x%02X is not a printable key", c);
  return text.data();
}

}  // namespace

std::variant<std::vector<ScriptKey>, ScriptError> parse_key_script(std::string_view script) {
  std::vector<ScriptKey> keys;
  for (std::size_t at = 0; at < script.size(); ++at) {
    const std::size_t position = at + 1;
    const auto c = static_cast<unsigned char>(script[at]);
    if (!is_printable(c)) return ScriptError{position, describe_character(c)};
    if (c != '{') {
      keys.push_back({machine::character_key(c)});
      continue;
    }
    if (at + 1 < script.size() && script[at + 1] == '{') {
      keys.push_back({machine::character_key('{')});
      ++at;
      continue;
    }
    const std::size_t close = script.find('}', at + 1);
    if (close == std::string_view::npos) return ScriptError{position, "{ without a closing }"};
    const std::string_view name = script.substr(at + 1, close - at - 1);
    for (std::size_t inside = at + 1; inside < close; ++inside) {
      const auto n = static_cast<unsigned char>(script[inside]);
      if (!is_printable(n)) return ScriptError{inside + 1, describe_character(n)};
    }
    if (name.empty()) return ScriptError{position, "empty key name {}"};
    if (name == kCtrlBreakName) {
      keys.push_back({{}, true});
    } else if (auto key = named_key(name)) {
      keys.push_back({*key});
    } else {
      return ScriptError{position, "unknown key name {" + std::string(name) + "}"};
    }
    at = close;
  }
  return keys;
}

}  // namespace glimtok::replay
