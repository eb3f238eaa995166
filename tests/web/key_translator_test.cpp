// The page's keyboard events as BIOS key codes, and what the page leaves to the browser.

#include "host/web/key_translator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace glimtok::web {
namespace {

using machine::BiosKey;

struct KeyCase {
  std::string name;
  std::string key;   // KeyboardEvent.key
  std::string code;  // KeyboardEvent.code
  std::uint8_t modifiers = 0;
  KeyOutcome outcome;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

KeyOutcome typed(std::uint8_t character, std::uint8_t scan_code) {
  return {BiosKey{character, scan_code}, PageCommand::None, true};
}
KeyOutcome command(PageCommand command) {
  return {std::nullopt, command, true};
}
// Left to the browser.
const KeyOutcome kBrowsers{};

std::vector<KeyCase> key_cases() {
  return {
      // The game's own keys, from the character, whichever case.
      {"a", "a", "KeyA", 0, typed('a', 0x1E)},
      {"shift_o", "O", "KeyO", kShift, typed('O', 0x18)},
      {"x", "x", "KeyX", 0, typed('x', 0x2D)},
      {"digit_1", "1", "Digit1", 0, typed('1', 0x02)},
      {"space", " ", "Space", 0, typed(' ', 0x39)},
      // The layout decides the letter: AZERTY's A key sits where QWERTY has Q.
      {"azerty_a", "a", "KeyQ", 0, typed('a', 0x1E)},
      {"qwertz_z", "z", "KeyY", 0, typed('z', 0x2C)},
      // AltGr types a character, not an Alt combination.
      {"altgr_at", "@", "KeyQ", kAltGraph | kCtrl | kAlt, typed('@', 0x03)},
      // Keys without a character: 0 and the scan code.
      {"up", "ArrowUp", "ArrowUp", 0, typed(0, 0x48)},
      {"down", "ArrowDown", "ArrowDown", 0, typed(0, 0x50)},
      {"left", "ArrowLeft", "ArrowLeft", 0, typed(0, 0x4B)},
      {"right", "ArrowRight", "ArrowRight", 0, typed(0, 0x4D)},
      {"home", "Home", "Home", 0, typed(0, 0x47)},
      {"page_down", "PageDown", "PageDown", 0, typed(0, 0x51)},
      {"delete", "Delete", "Delete", 0, typed(0, 0x53)},
      {"f1", "F1", "F1", 0, typed(0, 0x3B)},
      {"shift_f1", "F1", "F1", kShift, typed(0, 0x54)},
      {"ctrl_f1", "F1", "F1", kCtrl, typed(0, 0x5E)},
      {"alt_f1", "F1", "F1", kAlt, typed(0, 0x68)},
      {"shift_f12", "F12", "F12", kShift, typed(0, 0x88)},
      {"enter", "Enter", "Enter", 0, typed(13, 0x1C)},
      {"keypad_enter", "Enter", "NumpadEnter", 0, typed(13, 0x1C)},
      {"escape", "Escape", "Escape", 0, typed(27, 0x01)},
      {"backspace", "Backspace", "Backspace", 0, typed(8, 0x0E)},
      // The keypad: cursor keys with Num Lock off, digits with it on.
      {"keypad_8_num_lock_off", "ArrowUp", "Numpad8", 0, typed(0, 0x48)},
      {"keypad_8_num_lock_on", "8", "Numpad8", 0, typed('8', 0x09)},
      // Alt and Ctrl combinations by the key's place.
      {"alt_x", "x", "KeyX", kAlt, typed(0, 0x2D)},
      {"alt_shift_x", "X", "KeyX", kAlt | kShift, typed(0, 0x2D)},
      {"alt_1", "1", "Digit1", kAlt, typed(0, 0x78)},
      {"ctrl_a", "a", "KeyA", kCtrl, typed(1, 0x1E)},
      {"ctrl_z", "z", "KeyZ", kCtrl, typed(26, 0x2C)},
      {"ctrl_space", " ", "Space", kCtrl, typed(32, 0x39)},
      // Ctrl with a key the BIOS has no combination for types nothing, and is the browser's.
      {"ctrl_comma", ",", "Comma", kCtrl, kBrowsers},
      // The page's own commands.
      {"f11", "F11", "F11", 0, command(PageCommand::ToggleFullscreen)},
      {"alt_enter", "Enter", "Enter", kAlt, command(PageCommand::ToggleFullscreen)},
      {"ctrl_pause", "Pause", "Pause", kCtrl, command(PageCommand::CtrlBreak)},
      {"cancel", "Cancel", "Pause", kCtrl, command(PageCommand::CtrlBreak)},
      // Pause alone is no key of the buffer.
      {"pause", "Pause", "Pause", 0, kBrowsers},
      // The browser's and the system's shortcuts, a case of each kind of the README's table.
      {"tab", "Tab", "Tab", 0, kBrowsers},
      {"shift_tab", "Tab", "Tab", kShift, kBrowsers},
      {"alt_left_back", "ArrowLeft", "ArrowLeft", kAlt, kBrowsers},
      {"alt_right_forward", "ArrowRight", "ArrowRight", kAlt, kBrowsers},
      {"ctrl_f_find", "f", "KeyF", kCtrl, kBrowsers},
      {"ctrl_g_find_next", "g", "KeyG", kCtrl, kBrowsers},
      {"f3_find_next", "F3", "F3", 0, kBrowsers},
      {"ctrl_p_print", "p", "KeyP", kCtrl, kBrowsers},
      {"ctrl_s_save", "s", "KeyS", kCtrl, kBrowsers},
      {"ctrl_h_history", "h", "KeyH", kCtrl, kBrowsers},
      {"ctrl_j_downloads", "j", "KeyJ", kCtrl, kBrowsers},
      {"ctrl_d_bookmark", "d", "KeyD", kCtrl, kBrowsers},
      {"ctrl_u_source", "u", "KeyU", kCtrl, kBrowsers},
      {"ctrl_k_search", "k", "KeyK", kCtrl, kBrowsers},
      {"f12_developer_tools", "F12", "F12", 0, kBrowsers},
      {"ctrl_shift_i_developer_tools", "I", "KeyI", kCtrl | kShift, kBrowsers},
      {"ctrl_shift_j_console", "J", "KeyJ", kCtrl | kShift, kBrowsers},
      {"ctrl_page_down_next_tab", "PageDown", "PageDown", kCtrl, kBrowsers},
      {"ctrl_q_quit", "q", "KeyQ", kCtrl, kBrowsers},
      {"shift_f5_reload", "F5", "F5", kShift, kBrowsers},
      {"f5", "F5", "F5", 0, kBrowsers},
      {"ctrl_r", "r", "KeyR", kCtrl, kBrowsers},
      {"ctrl_shift_r", "R", "KeyR", kCtrl | kShift, kBrowsers},
      {"ctrl_w", "w", "KeyW", kCtrl, kBrowsers},
      {"ctrl_t", "t", "KeyT", kCtrl, kBrowsers},
      {"ctrl_n", "n", "KeyN", kCtrl, kBrowsers},
      {"ctrl_l", "l", "KeyL", kCtrl, kBrowsers},
      {"alt_d", "d", "KeyD", kAlt, kBrowsers},
      {"f6", "F6", "F6", 0, kBrowsers},
      {"alt_f4", "F4", "F4", kAlt, kBrowsers},
      {"ctrl_plus", "+", "Equal", kCtrl | kShift, kBrowsers},
      {"ctrl_minus", "-", "Minus", kCtrl, kBrowsers},
      {"ctrl_0", "0", "Digit0", kCtrl, kBrowsers},
      {"ctrl_tab", "Tab", "Tab", kCtrl, kBrowsers},
      // The rest of the table's chords, each as the browser reports it.
      {"alt_home", "Home", "Home", kAlt, kBrowsers},
      {"ctrl_shift_g_find_previous", "G", "KeyG", kCtrl | kShift, kBrowsers},
      {"shift_f3_find_previous", "F3", "F3", kShift, kBrowsers},
      {"ctrl_o_open", "o", "KeyO", kCtrl, kBrowsers},
      {"ctrl_shift_b_bookmarks_bar", "B", "KeyB", kCtrl | kShift, kBrowsers},
      {"ctrl_shift_o_bookmarks", "O", "KeyO", kCtrl | kShift, kBrowsers},
      {"ctrl_shift_delete_clear_history", "Delete", "Delete", kCtrl | kShift, kBrowsers},
      {"ctrl_shift_c_inspect", "C", "KeyC", kCtrl | kShift, kBrowsers},
      {"ctrl_e_search", "e", "KeyE", kCtrl, kBrowsers},
      {"ctrl_shift_t_reopen_tab", "T", "KeyT", kCtrl | kShift, kBrowsers},
      {"ctrl_shift_n_private_window", "N", "KeyN", kCtrl | kShift, kBrowsers},
      {"ctrl_shift_tab", "Tab", "Tab", kCtrl | kShift, kBrowsers},
      {"ctrl_page_up_previous_tab", "PageUp", "PageUp", kCtrl, kBrowsers},
      {"ctrl_shift_w_close_window", "W", "KeyW", kCtrl | kShift, kBrowsers},
      {"ctrl_f4_close_tab", "F4", "F4", kCtrl, kBrowsers},
      {"ctrl_shift_q_quit", "Q", "KeyQ", kCtrl | kShift, kBrowsers},
      {"ctrl_f5_reload", "F5", "F5", kCtrl, kBrowsers},
      {"ctrl_equal_zoom_in", "=", "Equal", kCtrl, kBrowsers},
      {"ctrl_keypad_plus", "+", "NumpadAdd", kCtrl, kBrowsers},
      {"ctrl_keypad_minus", "-", "NumpadSubtract", kCtrl, kBrowsers},
      {"shift_escape_task_manager", "Escape", "Escape", kShift, kBrowsers},
      {"meta_left", "ArrowLeft", "ArrowLeft", kMeta, kBrowsers},
      {"meta_f1", "F1", "F1", kMeta, kBrowsers},
      // Their neighbours are the program's: the modifiers must be exactly the chord's.
      {"ctrl_f3", "F3", "F3", kCtrl, typed(0, 0x60)},
      {"shift_f4", "F4", "F4", kShift, typed(0, 0x57)},
      {"alt_f5", "F5", "F5", kAlt, typed(0, 0x6C)},
      {"alt_o", "o", "KeyO", kAlt, typed(0, 0x18)},
      {"ctrl_home", "Home", "Home", kCtrl, typed(0, 0x77)},
      // AZERTY's Ctrl+W is the key marked W, wherever it sits.
      {"azerty_ctrl_w", "w", "KeyZ", kCtrl, kBrowsers},
      {"meta_q", "q", "KeyQ", kMeta, kBrowsers},
      // Modifiers alone, dead keys and characters outside ASCII type nothing.
      {"shift_alone", "Shift", "ShiftLeft", kShift, kBrowsers},
      {"dead_key", "Dead", "BracketLeft", 0, kBrowsers},
      {"e_acute", "\xC3\xA9", "Digit2", 0, kBrowsers},
  };
}

class KeyTranslatorTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslatorTest, GivesTheKeyTheProgramReadsOrLeavesItToTheBrowser) {
  const KeyCase& c = GetParam();
  const KeyOutcome outcome = translate_key(c.key, c.code, c.modifiers);
  EXPECT_EQ(outcome.command, c.outcome.command);
  EXPECT_EQ(outcome.taken, c.outcome.taken);
  ASSERT_EQ(outcome.key.has_value(), c.outcome.key.has_value());
  if (outcome.key) {
    EXPECT_EQ(outcome.key->character, c.outcome.key->character);
    EXPECT_EQ(outcome.key->scan_code, c.outcome.key->scan_code);
  }
}

INSTANTIATE_TEST_SUITE_P(Events, KeyTranslatorTest, testing::ValuesIn(key_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace glimtok::web
