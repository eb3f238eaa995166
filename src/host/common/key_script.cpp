#include "host/common/key_script.h"

#include <array>
#include <cstdio>

#include "host/common/key_names.h"
#include "machine/bios_keys.h"

namespace glimtok::host {
namespace {

using machine::BiosKey;
using machine::Modifier;
using machine::NamedKey;

constexpr std::string_view kCtrlBreakName = "CtrlBreak";

// The keys that Alt and Ctrl go with besides the named ones.
constexpr std::string_view kAltCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kCtrlCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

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

std::optional<BiosKey> named_key(std::string_view text) {
  const ModifiedName name = split_modifier(text);
  if (auto key = key_from_name(name.name)) return machine::bios_key(*key, name.modifier);
  if (name.modifier == Modifier::None) return std::nullopt;
  return modified_character(name.modifier, name.name);
}

std::string describe_character(unsigned char c) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "character 0x%02X is not a printable key", c);
  return text.data();
}

std::string braced(std::string_view prefix, std::string_view name) {
  return "{" + std::string(prefix) + std::string(name) + "}";
}

// The first name that gives the code, unmodified before modified, so that
// Shift+Up, which the BIOS stores as Up, is written {Up}.
std::optional<std::string> named_text(BiosKey code) {
  for (int k = 0; k < machine::kNamedKeyCount; ++k) {
    for (int m = 0; m < machine::kModifierCount; ++m) {
      const auto key = static_cast<NamedKey>(k);
      const auto modifier = static_cast<Modifier>(m);
      if (machine::bios_key(key, modifier) == code) {
        return braced(modifier_prefix(modifier), key_name(key));
      }
    }
  }
  for (char c : kAltCharacters) {
    if (machine::alt_key(c) == code) return braced(modifier_prefix(Modifier::Alt), {&c, 1});
  }
  for (char c : kCtrlCharacters) {
    if (machine::ctrl_key(c) == code) return braced(modifier_prefix(Modifier::Ctrl), {&c, 1});
  }
  return std::nullopt;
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

std::optional<std::string> script_text(const ScriptKey& key) {
  if (key.ctrl_break) return braced("", kCtrlBreakName);
  const std::uint8_t c = key.key.character;
  if (is_printable(c) && machine::character_key(c) == key.key) {
    return c == '{' ? std::string("{{") : std::string(1, static_cast<char>(c));
  }
  return named_text(key.key);
}

}  // namespace glimtok::host
