#include "host/web/key_translator.h"

#include <array>

#include "host/keys/named_keys.h"
#include "machine/bios_keys.h"

namespace glimtok::web {
namespace {

// The keys' places (KeyboardEvent.code) of the named keys, in the order of host::kNamedKeyRows.
constexpr std::array<std::string_view, host::kNamedKeyCount> kNamedKeyCodes = {
    "Enter",     "NumpadEnter", "Escape",       "Tab",     "Backspace", "Space",   "ArrowUp",
    "ArrowDown", "ArrowLeft",   "ArrowRight",   "Home",    "End",       "PageUp",  "PageDown",
    "Insert",    "Delete",      "F1",           "F2",      "F3",        "F4",      "F5",
    "F6",        "F7",          "F8",           "F9",      "F10",       "F11",     "F12",
    "Numpad8",   "Numpad2",     "Numpad4",      "Numpad6", "Numpad7",   "Numpad1", "Numpad9",
    "Numpad3",   "Numpad0",     "NumpadDecimal"};

// The browser's and the system's own shortcuts that people rely on, left to them: `key`
// (the layout's letter) with the modifiers exactly as held. The README's table of keys
// says the same.
struct Shortcut {
  std::string_view key;
  std::uint8_t modifiers;
};

constexpr std::array<Shortcut, 54> kBrowserShortcuts = {{
    // Moving between the page's controls.
    {"Tab", 0},
    {"Tab", kShift},
    // Back and forward, and the home page.
    {"ArrowLeft", kAlt},
    {"ArrowRight", kAlt},
    {"Home", kAlt},
    // Find.
    {"f", kCtrl},
    {"g", kCtrl},
    {"g", kCtrl | kShift},
    {"F3", 0},
    {"F3", kShift},
    // Print, save, open, view source.
    {"p", kCtrl},
    {"s", kCtrl},
    {"o", kCtrl},
    {"u", kCtrl},
    // History, downloads, bookmarks, clearing them.
    {"h", kCtrl},
    {"j", kCtrl},
    {"d", kCtrl},
    {"b", kCtrl | kShift},
    {"o", kCtrl | kShift},
    {"Delete", kCtrl | kShift},
    // Developer tools.
    {"F12", 0},
    {"i", kCtrl | kShift},
    {"j", kCtrl | kShift},
    {"c", kCtrl | kShift},
    // The address bar and search.
    {"l", kCtrl},
    {"k", kCtrl},
    {"e", kCtrl},
    {"d", kAlt},
    {"F6", 0},
    // New windows and tabs, moving between tabs.
    {"t", kCtrl},
    {"t", kCtrl | kShift},
    {"n", kCtrl},
    {"n", kCtrl | kShift},
    {"Tab", kCtrl},
    {"Tab", kCtrl | kShift},
    {"PageUp", kCtrl},
    {"PageDown", kCtrl},
    // Closing and quitting.
    {"w", kCtrl},
    {"w", kCtrl | kShift},
    {"F4", kCtrl},
    {"F4", kAlt},
    {"q", kCtrl},
    {"q", kCtrl | kShift},
    // Reload.
    {"F5", 0},
    {"F5", kCtrl},
    {"F5", kShift},
    {"r", kCtrl},
    {"r", kCtrl | kShift},
    // Zoom.
    {"+", kCtrl},
    {"=", kCtrl},
    {"-", kCtrl},
    {"0", kCtrl},
    {"+", kCtrl | kShift},
    // The browser's task manager.
    {"Escape", kShift},
}};

constexpr std::uint8_t kShortcutModifiers = kShift | kCtrl | kAlt;

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_browser_shortcut(std::string_view key, std::uint8_t modifiers) {
  // Every Command (Meta) combination is the system's or the browser's.
  if (modifiers & kMeta) return true;
  const std::uint8_t held = modifiers & kShortcutModifiers;
  for (const Shortcut& shortcut : kBrowserShortcuts) {
    if (shortcut.modifiers != held) continue;
    if (key == shortcut.key) return true;
    if (key.size() == 1 && shortcut.key.size() == 1 && lower(key[0]) == shortcut.key[0]) {
      return true;
    }
  }
  return false;
}

machine::Modifier modifier_of(std::uint8_t modifiers) {
  return host::modifier_of((modifiers & kAlt) != 0, (modifiers & kCtrl) != 0,
                           (modifiers & kShift) != 0);
}

// A key that types one printable ASCII character.
std::optional<char> character_of(std::string_view key) {
  if (key.size() != 1 || key[0] < ' ' || key[0] > '~') return std::nullopt;
  return key[0];
}

// With Num Lock on, the keypad's `key` is its digit.
std::optional<machine::NamedKey> named_key(std::string_view key, std::string_view code,
                                           std::uint8_t modifiers) {
  return host::named_key_of(kNamedKeyCodes, code,
                            {.keypad_types_digit = character_of(key).has_value(),
                             .ctrl_or_alt = (modifiers & (kCtrl | kAlt)) != 0});
}

PageCommand page_command(std::string_view key, std::string_view code, std::uint8_t modifiers) {
  const bool enter = code == "Enter" || code == "NumpadEnter";
  if (enter && (modifiers & kAlt)) return PageCommand::ToggleFullscreen;
  if (code == "F11" && !(modifiers & kShortcutModifiers)) return PageCommand::ToggleFullscreen;
  // Ctrl+Pause reports Pause, or Cancel where the system turns it into Ctrl+Break.
  if ((code == "Pause" && (modifiers & kCtrl)) || key == "Cancel") return PageCommand::CtrlBreak;
  return PageCommand::None;
}

// Alt and Ctrl with a letter or digit key, by the key's place ("KeyA", "Digit1").
// AltGr types characters, so it makes no combination.
std::optional<machine::BiosKey> combination(std::string_view code, std::uint8_t modifiers) {
  if (modifiers & kAltGraph) return std::nullopt;
  const bool letter = code.size() == 4 && code.starts_with("Key");
  const bool digit = code.size() == 6 && code.starts_with("Digit");
  if (!letter && !digit) return std::nullopt;
  const char c = code.back();
  if (modifiers & kAlt) return machine::alt_key(c);
  if (letter && (modifiers & kCtrl)) return machine::ctrl_key(c);
  return std::nullopt;
}

}  // namespace

KeyOutcome translate_key(std::string_view key, std::string_view code, std::uint8_t modifiers) {
  KeyOutcome outcome;
  outcome.command = page_command(key, code, modifiers);
  if (outcome.command != PageCommand::None) {
    outcome.taken = true;
    return outcome;
  }
  if (is_browser_shortcut(key, modifiers)) return outcome;
  if (const auto named = named_key(key, code, modifiers)) {
    outcome.key = machine::bios_key(*named, modifier_of(modifiers));
    // A combination the BIOS has no code for still types nothing, and still
    // scrolls nothing.
    outcome.taken = true;
    return outcome;
  }
  outcome.key = combination(code, modifiers);
  if (!outcome.key && (!(modifiers & (kCtrl | kAlt)) || (modifiers & kAltGraph))) {
    if (const auto character = character_of(key)) {
      outcome.key = machine::character_key(static_cast<std::uint8_t>(*character));
    }
  }
  outcome.taken = outcome.key.has_value();
  return outcome;
}

}  // namespace glimtok::web
