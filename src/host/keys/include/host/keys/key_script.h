#pragma once
// Key scripts, the text form of a run of key presses that the replay host types
// and that a recording writes: each printable character is the key that types
// it, `{Name}` a key without a character of its own (with `Shift+`, `Ctrl+` or
// `Alt+` before it), `{CtrlBreak}` Ctrl+Break, and `{{` a literal `{`.
// `{Wait N}` marks the N milliseconds before the next key (a recording's
// pace), and a line end between keys types nothing, so that a recording can
// hold one key a line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "machine/keyboard.h"

namespace glimtok::host {

// One step of a key script: a key press, or Ctrl+Break.
struct ScriptKey {
  machine::BiosKey key{};
  bool ctrl_break = false;
  // From the {Wait N} marks before it: how long after the key before it it was pressed.
  std::uint32_t wait_ms = 0;

  friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
};

struct ScriptError {
  std::size_t position = 0;  // 1-based character position in the script
  std::string message;
  // Where that is, both 1-based: the line, and the character within it.
  std::size_t line = 1;
  std::size_t column = 1;
};

// A lone } is typed like any other character; a character outside printable
// ASCII other than a line end (\n or \r\n) is an error, and so is a line end
// inside braces.
std::variant<std::vector<ScriptKey>, ScriptError> parse_key_script(std::string_view script);

// "line L, column C: message".
std::string error_text(const ScriptError& error);

// The script text that types exactly this key; nothing for a code that no
// script can type (a character beyond ASCII, a scan code of no key here).
// Ignores the key's wait_ms; wait_text writes that.
std::optional<std::string> script_text(const ScriptKey& key);

// The mark "{Wait N}".
std::string wait_text(std::uint32_t wait_ms);

}  // namespace glimtok::host
