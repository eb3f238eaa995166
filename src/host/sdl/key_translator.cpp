#include "host/sdl/key_translator.h"

#include <SDL_keycode.h>

#include <array>
#include <type_traits>

#include "host/sdl/cp437.h"
#include "machine/bios_keys.h"

namespace glimtok::sdl {

static_assert(std::is_same_v<SDL_Keycode, std::int32_t>, "the header names SDL's key codes so");

namespace {

using machine::Modifier;
using machine::NamedKey;

enum class When : std::uint8_t {
  Always,
  NumLockOff,    // the keypad's cursor keys; with Num Lock on, text brings the digit
  CtrlOrAltHeld  // otherwise the key's character comes as text
};

struct NamedKeyRow {
  SDL_Keycode keycode;
  NamedKey key;
  When when = When::Always;
};

constexpr std::array<NamedKeyRow, 38> kNamedKeys = {{
    {SDLK_RETURN, NamedKey::Enter},
    {SDLK_KP_ENTER, NamedKey::Enter},
    {SDLK_ESCAPE, NamedKey::Esc},
    {SDLK_TAB, NamedKey::Tab},
    {SDLK_BACKSPACE, NamedKey::Backspace},
    {SDLK_SPACE, NamedKey::Space, When::CtrlOrAltHeld},
    {SDLK_UP, NamedKey::Up},
    {SDLK_DOWN, NamedKey::Down},
    {SDLK_LEFT, NamedKey::Left},
    {SDLK_RIGHT, NamedKey::Right},
    {SDLK_HOME, NamedKey::Home},
    {SDLK_END, NamedKey::End},
    {SDLK_PAGEUP, NamedKey::PgUp},
    {SDLK_PAGEDOWN, NamedKey::PgDn},
    {SDLK_INSERT, NamedKey::Ins},
    {SDLK_DELETE, NamedKey::Del},
    {SDLK_F1, NamedKey::F1},
    {SDLK_F2, NamedKey::F2},
    {SDLK_F3, NamedKey::F3},
    {SDLK_F4, NamedKey::F4},
    {SDLK_F5, NamedKey::F5},
    {SDLK_F6, NamedKey::F6},
    {SDLK_F7, NamedKey::F7},
    {SDLK_F8, NamedKey::F8},
    {SDLK_F9, NamedKey::F9},
    {SDLK_F10, NamedKey::F10},
    {SDLK_F11, NamedKey::F11},
    {SDLK_F12, NamedKey::F12},
    {SDLK_KP_8, NamedKey::Up, When::NumLockOff},
    {SDLK_KP_2, NamedKey::Down, When::NumLockOff},
    {SDLK_KP_4, NamedKey::Left, When::NumLockOff},
    {SDLK_KP_6, NamedKey::Right, When::NumLockOff},
    {SDLK_KP_7, NamedKey::Home, When::NumLockOff},
    {SDLK_KP_1, NamedKey::End, When::NumLockOff},
    {SDLK_KP_9, NamedKey::PgUp, When::NumLockOff},
    {SDLK_KP_3, NamedKey::PgDn, When::NumLockOff},
    {SDLK_KP_0, NamedKey::Ins, When::NumLockOff},
    {SDLK_KP_PERIOD, NamedKey::Del, When::NumLockOff},
}};

Modifier modifier_of(std::uint16_t modifiers) {
  if (modifiers & KMOD_ALT) return Modifier::Alt;
  if (modifiers & KMOD_CTRL) return Modifier::Ctrl;
  if (modifiers & KMOD_SHIFT) return Modifier::Shift;
  return Modifier::None;
}

const NamedKeyRow* find_named_key(SDL_Keycode keycode, std::uint16_t modifiers) {
  for (const NamedKeyRow& row : kNamedKeys) {
    if (row.keycode != keycode) continue;
    switch (row.when) {
      case When::Always:
        return &row;
      case When::NumLockOff:
        return (modifiers & KMOD_NUM) ? nullptr : &row;
      case When::CtrlOrAltHeld:
        return (modifiers & (KMOD_CTRL | KMOD_ALT)) ? &row : nullptr;
    }
  }
  return nullptr;
}

WindowCommand window_command(SDL_Keycode keycode, std::uint16_t modifiers) {
  const bool enter = keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER;
  if (enter && (modifiers & KMOD_ALT)) return WindowCommand::ToggleFullscreen;
  if (keycode == SDLK_F11 && !(modifiers & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT))) {
    return WindowCommand::ToggleFullscreen;
  }
  if (keycode == SDLK_PAUSE && (modifiers & KMOD_CTRL)) return WindowCommand::CtrlBreak;
  // The PC's Print Screen called the BIOS's print routine and put nothing into the buffer.
  if (keycode == SDLK_PRINTSCREEN) return WindowCommand::Screenshot;
  return WindowCommand::None;
}

// Alt and Ctrl with a letter or digit key. Right Alt is AltGr on many layouts,
// where it types characters, so only left Alt makes an Alt combination, and
// Ctrl with right Alt (AltGr on Windows) is no Ctrl combination either.
std::optional<machine::BiosKey> combination(SDL_Keycode keycode, std::uint16_t modifiers) {
  const bool letter = keycode >= SDLK_a && keycode <= SDLK_z;
  const bool digit = keycode >= SDLK_0 && keycode <= SDLK_9;
  if (!letter && !digit) return std::nullopt;
  const char c = static_cast<char>(keycode);
  if (modifiers & KMOD_LALT) return machine::alt_key(c);
  if (letter && (modifiers & KMOD_CTRL) && !(modifiers & KMOD_RALT)) return machine::ctrl_key(c);
  return std::nullopt;
}

}  // namespace

KeyOutcome KeyTranslator::key_down(std::int32_t keycode, std::uint16_t modifiers) {
  KeyOutcome outcome = program_key_down(keycode, modifiers);
  if (!screenshot_key_) return outcome;
  // Print Screen gives way to the chosen key, which then types nothing.
  if (outcome.command == WindowCommand::Screenshot) outcome.command = WindowCommand::None;
  if (outcome.key == screenshot_key_) outcome = {std::nullopt, WindowCommand::Screenshot};
  return outcome;
}

KeyOutcome KeyTranslator::program_key_down(std::int32_t keycode, std::uint16_t modifiers) {
  KeyOutcome outcome;
  outcome.command = window_command(keycode, modifiers);
  if (outcome.command == WindowCommand::None) {
    if (const NamedKeyRow* row = find_named_key(keycode, modifiers)) {
      outcome.key = machine::bios_key(row->key, modifier_of(modifiers));
      // A combination the BIOS has no code for still types nothing.
      text_taken_ = true;
      return outcome;
    }
    outcome.key = combination(keycode, modifiers);
  }
  text_taken_ = outcome.key.has_value() || outcome.command != WindowCommand::None;
  return outcome;
}

std::vector<machine::BiosKey> KeyTranslator::text(std::string_view utf8) {
  std::vector<machine::BiosKey> keys;
  if (text_taken_) {
    text_taken_ = false;
    return keys;
  }
  for (std::uint8_t code : cp437_from_utf8(utf8)) {
    keys.push_back(code < 128 ? machine::character_key(code) : machine::BiosKey{code, 0});
  }
  return keys;
}

}  // namespace glimtok::sdl
