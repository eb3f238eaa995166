#include "host/sdl/key_translator.h"

#include <SDL_keycode.h>

#include <array>
#include <type_traits>

#include "host/keys/named_keys.h"
#include "host/sdl/cp437.h"
#include "machine/bios_keys.h"

namespace glimtok::sdl {

static_assert(std::is_same_v<SDL_Keycode, std::int32_t>, "the header names SDL's key codes so");

namespace {

// SDL's key codes of the named keys, in the order of host::kNamedKeyRows.
constexpr std::array<SDL_Keycode, host::kNamedKeyCount> kNamedKeyCodes = {
    SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE, SDLK_TAB,    SDLK_BACKSPACE, SDLK_SPACE,
    SDLK_UP,     SDLK_DOWN,     SDLK_LEFT,   SDLK_RIGHT,  SDLK_HOME,      SDLK_END,
    SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_INSERT, SDLK_DELETE, SDLK_F1,        SDLK_F2,
    SDLK_F3,     SDLK_F4,       SDLK_F5,     SDLK_F6,     SDLK_F7,        SDLK_F8,
    SDLK_F9,     SDLK_F10,      SDLK_F11,    SDLK_F12,    SDLK_KP_8,      SDLK_KP_2,
    SDLK_KP_4,   SDLK_KP_6,     SDLK_KP_7,   SDLK_KP_1,   SDLK_KP_9,      SDLK_KP_3,
    SDLK_KP_0,   SDLK_KP_PERIOD};

machine::Modifier modifier_of(std::uint16_t modifiers) {
  return host::modifier_of((modifiers & KMOD_ALT) != 0, (modifiers & KMOD_CTRL) != 0,
                           (modifiers & KMOD_SHIFT) != 0);
}

std::optional<machine::NamedKey> named_key(SDL_Keycode keycode, std::uint16_t modifiers) {
  return host::named_key_of(kNamedKeyCodes, keycode,
                            {.keypad_types_digit = (modifiers & KMOD_NUM) != 0,
                             .ctrl_or_alt = (modifiers & (KMOD_CTRL | KMOD_ALT)) != 0});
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
  // Scroll Lock only set a flag of the BIOS, so the whole screen is read aloud again.
  if (keycode == SDLK_SCROLLLOCK) return WindowCommand::ReadScreen;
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
  // Print Screen and Scroll Lock give way to the keys chosen for them, which then type nothing.
  if (read_key_) {
    if (outcome.command == WindowCommand::ReadScreen) outcome.command = WindowCommand::None;
    if (outcome.key == read_key_) outcome = {std::nullopt, WindowCommand::ReadScreen};
  }
  if (screenshot_key_) {
    if (outcome.command == WindowCommand::Screenshot) outcome.command = WindowCommand::None;
    if (outcome.key == screenshot_key_) outcome = {std::nullopt, WindowCommand::Screenshot};
  }
  return outcome;
}

KeyOutcome KeyTranslator::program_key_down(std::int32_t keycode, std::uint16_t modifiers) {
  KeyOutcome outcome;
  outcome.command = window_command(keycode, modifiers);
  if (outcome.command == WindowCommand::None) {
    if (const auto key = named_key(keycode, modifiers)) {
      outcome.key = machine::bios_key(*key, modifier_of(modifiers));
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
