#pragma once
// The window's keyboard events as BIOS key codes. Characters come from text
// input, so the user's layout decides the letter; keys without a character,
// and Alt and Ctrl combinations, come from key-down events.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/keyboard.h"

namespace glimtok::sdl {

// What a key press asks of the window rather than of the program.
enum class WindowCommand : std::uint8_t {
  None,
  ToggleFullscreen,
  CtrlBreak,
  Screenshot,
  ReadScreen,
};

struct KeyOutcome {
  std::optional<machine::BiosKey> key;
  WindowCommand command = WindowCommand::None;

  friend bool operator==(const KeyOutcome&, const KeyOutcome&) = default;
};

class KeyTranslator {
 public:
  // The key that saves the picture (a Screenshot command) in place of Print Screen,
  // and so never reaches the program; none for Print Screen itself.
  void set_screenshot_key(std::optional<machine::BiosKey> key) { screenshot_key_ = key; }
  // The same for the key that reads the screen aloud (a ReadScreen command) in place of
  // Scroll Lock.
  void set_read_key(std::optional<machine::BiosKey> key) { read_key_ = key; }
  // A key-down event (also a repeat): SDL's key code (an SDLK_ value) and its KMOD_ bits.
  KeyOutcome key_down(std::int32_t keycode, std::uint16_t modifiers);
  // A text input event: one key per character that code page 437 has.
  std::vector<machine::BiosKey> text(std::string_view utf8);

 private:
  // What the press is with Print Screen as the screenshot key.
  KeyOutcome program_key_down(std::int32_t keycode, std::uint16_t modifiers);

  // The last key-down gave its key itself, so the text that SDL sends for the
  // same press (an Alt+letter's letter) must not become a second key.
  bool text_taken_ = false;
  std::optional<machine::BiosKey> screenshot_key_;
  std::optional<machine::BiosKey> read_key_;
};

}  // namespace glimtok::sdl
