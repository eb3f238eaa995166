#pragma once
// Key scripts, the text form of a run of key presses that the replay host types
// and that a recording writes: each printable character is the key that types
// it, `{Name}` a key without a character of its own (with `Shift+`, `Ctrl+` or
// `Alt+` before it), `{CtrlBreak}` Ctrl+Break, and `{{` a literal `{`.

#include <cstddef>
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

  friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
};

struct ScriptError {
  std::size_t position = 0;  // 1-based character position in the script
  std::string message;
};

// A lone } is typed like any other character; a character outside printable
// ASCII (a line end too) is an error.
std::variant<std::vector<ScriptKey>, ScriptError> parse_key_script(std::string_view script);

// The script text that types exactly this key; nothing for a code that no
// script can type (a character beyond ASCII, a scan code of no key here).
std::optional<std::string> script_text(const ScriptKey& key);

}  // namespace glimtok::host
