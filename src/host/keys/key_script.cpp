#include "host/keys/key_script.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "bytes/digits.h"
#include "host/keys/compact_key_script.h"
#include "host/keys/key_names.h"
#include "machine/bios_keys.h"

namespace glimtok::host {
namespace {

using machine::BiosKey;
using machine::Modifier;
using machine::NamedKey;

constexpr std::string_view kCtrlBreakName = "CtrlBreak";
constexpr std::string_view kWaitName = "Wait";

// The keys that Alt and Ctrl go with besides the named ones.
constexpr std::string_view kAltCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kCtrlCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// An unknown name is echoed at most this long: a script may hold a name of megabytes.
constexpr std::size_t kShownNameLength = 40;

// Braced texts are appended piece by piece: GCC 12 warns of an overlap that cannot
// happen (-Wrestrict) in `"{" + std::string(...)` once it is inlined.
std::string braced(std::initializer_list<std::string_view> pieces) {
  std::string text = "{";
  for (const std::string_view piece : pieces) text += piece;
  text += '}';
  return text;
}

std::string shown_name(std::string_view name) {
  if (name.size() <= kShownNameLength) return braced({name});
  return braced({name.substr(0, kShownNameLength), "..."});
}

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
  return "character 0x" + bytes::padded_digits(c, 16, 2) + " is not a printable key";
}

// The error at 0-based offset `at`, with its line and column.
ScriptError error_at(std::string_view script, std::size_t at, std::string message) {
  const std::string_view before = script.substr(0, at);
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column = line_start == std::string_view::npos ? at + 1 : at - line_start;
  const auto line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  return ScriptError{at + 1, std::move(message), line, column};
}

// The longest wait a mark may give, and the waits before one key together.
constexpr std::uint64_t kLongestWaitMs = std::numeric_limits<std::uint32_t>::max();

// The N of a {Wait N} mark's name ("Wait 250"); nothing when it is not one. A
// number above kLongestWaitMs is kLongestWaitMs + 1, however many digits it has.
std::optional<std::uint64_t> wait_of(std::string_view name) {
  if (!name.starts_with(kWaitName) || name.size() < kWaitName.size() + 2 ||
      name[kWaitName.size()] != ' ') {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(kWaitName.size() + 1);
  std::uint64_t ms = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    ms = std::min(ms * 10 + static_cast<std::uint64_t>(digit - '0'), kLongestWaitMs + 1);
  }
  return ms;
}

// The first name that gives the code, unmodified before modified, so that
// Shift+Up, which the BIOS stores as Up, is written {Up}.
std::optional<std::string> named_text(BiosKey code) {
  for (int k = 0; k < machine::kNamedKeyCount; ++k) {
    for (int m = 0; m < machine::kModifierCount; ++m) {
      const auto key = static_cast<NamedKey>(k);
      const auto modifier = static_cast<Modifier>(m);
      if (machine::bios_key(key, modifier) == code) {
        return braced({modifier_prefix(modifier), key_name(key)});
      }
    }
  }
  for (char c : kAltCharacters) {
    if (machine::alt_key(c) == code) return braced({modifier_prefix(Modifier::Alt), {&c, 1}});
  }
  for (char c : kCtrlCharacters) {
    if (machine::ctrl_key(c) == code) return braced({modifier_prefix(Modifier::Ctrl), {&c, 1}});
  }
  return std::nullopt;
}

// Hands each key of the script with its wait to `keep`, in order; the first error, if any.
template <typename Keep>
std::optional<ScriptError> parse_into(std::string_view script, Keep keep) {
  // The time of the {Wait N} marks since the last key, for the next one; added
  // in 64 bits, so that two long marks cannot wrap around.
  std::uint64_t wait_ms = 0;
  auto press = [&](ScriptKey key) {
    key.wait_ms = static_cast<std::uint32_t>(wait_ms);
    keep(key);
    wait_ms = 0;
  };
  for (std::size_t at = 0; at < script.size(); ++at) {
    const auto c = static_cast<unsigned char>(script[at]);
    if (c == '\n') continue;
    if (c == '\r' && at + 1 < script.size() && script[at + 1] == '\n') {
      ++at;
      continue;
    }
    if (!is_printable(c)) return error_at(script, at, describe_character(c));
    if (c != '{') {
      press({machine::character_key(c)});
      continue;
    }
    if (at + 1 < script.size() && script[at + 1] == '{') {
      press({machine::character_key('{')});
      ++at;
      continue;
    }
    const std::size_t close = script.find('}', at + 1);
    if (close == std::string_view::npos) return error_at(script, at, "{ without a closing }");
    const std::string_view name = script.substr(at + 1, close - at - 1);
    for (std::size_t inside = at + 1; inside < close; ++inside) {
      const auto n = static_cast<unsigned char>(script[inside]);
      if (!is_printable(n)) return error_at(script, inside, describe_character(n));
    }
    if (name.empty()) return error_at(script, at, "empty key name {}");
    if (name == kCtrlBreakName) {
      press({{}, true});
    } else if (auto key = named_key(name)) {
      press({*key});
    } else if (auto wait = wait_of(name)) {
      if (*wait > kLongestWaitMs) {
        return error_at(
            script, at,
            "{Wait N} takes at most " + std::to_string(kLongestWaitMs) + " milliseconds");
      }
      wait_ms += *wait;
      if (wait_ms > kLongestWaitMs) {
        return error_at(script, at,
                        "the waits before a key add up to more than " +
                            std::to_string(kLongestWaitMs) + " milliseconds");
      }
    } else if (name.starts_with(kWaitName)) {
      return error_at(script, at, "{Wait N} takes a whole number of milliseconds");
    } else {
      return error_at(script, at, "unknown key name " + shown_name(name));
    }
    at = close;
  }
  return std::nullopt;
}

}  // namespace

std::variant<std::vector<ScriptKey>, ScriptError> parse_key_script(std::string_view script) {
  std::vector<ScriptKey> keys;
  if (auto error = parse_into(script, [&](const ScriptKey& key) { keys.push_back(key); })) {
    return *std::move(error);
  }
  return keys;
}

std::variant<CompactKeyScript, ScriptError> parse_compact_key_script(std::string_view script) {
  CompactKeyScript keys;
  // Each key takes at most as many bytes as its text.
  keys.reserve(script.size());
  if (auto error = parse_into(script, [&](const ScriptKey& key) { keys.append(key); })) {
    return *std::move(error);
  }
  return keys;
}

std::string error_text(const ScriptError& error) {
  return "line " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ": " +
         error.message;
}

std::string wait_text(std::uint32_t wait_ms) {
  return braced({kWaitName, " ", std::to_string(wait_ms)});
}

std::optional<std::string> script_text(const ScriptKey& key) {
  if (key.ctrl_break) return braced({kCtrlBreakName});
  const std::uint8_t c = key.key.character;
  if (is_printable(c) && machine::character_key(c) == key.key) {
    return c == '{' ? std::string("{{") : std::string(1, static_cast<char>(c));
  }
  return named_text(key.key);
}

}  // namespace glimtok::host
