// The window's key events as the program reads them.

#include "host/sdl/key_translator.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/sdl/cp437.h"
#include "support/recording_host.h"

namespace glimtok::sdl {
namespace {

// One event as SDL delivers it: a key-down with its modifiers, or text.
struct Event {
  bool is_text = false;
  SDL_Keycode keycode = SDLK_UNKNOWN;
  std::uint16_t modifiers = KMOD_NONE;
  std::string text;
};

Event down(SDL_Keycode keycode, std::uint16_t modifiers = KMOD_NONE) {
  return {false, keycode, modifiers, {}};
}
Event text(std::string utf8) {
  return {true, SDLK_UNKNOWN, KMOD_NONE, std::move(utf8)};
}

struct KeyCase {
  std::string name;
  std::vector<Event> events;
  std::vector<int> reads;  // what the program's key reads return, in order
  WindowCommand command = WindowCommand::None;
};

// A press of a key with a character: SDL sends the key-down, then the text.
KeyCase typed(const std::string& name, SDL_Keycode keycode, std::uint16_t modifiers,
              const std::string& utf8, std::vector<int> reads) {
  return {name, {down(keycode, modifiers), text(utf8)}, std::move(reads)};
}

std::vector<KeyCase> key_cases() {
  std::vector<KeyCase> cases;
  // The board's letters, in both cases.
  for (char letter = 'a'; letter <= 'o'; ++letter) {
    const char upper = static_cast<char>(letter - 'a' + 'A');
    cases.push_back(
        typed(std::string(1, letter), letter, KMOD_NONE, std::string(1, letter), {letter}));
    cases.push_back(
        typed(std::string(1, upper), letter, KMOD_LSHIFT, std::string(1, upper), {upper}));
  }
  // The commands of the title menu, the match, practice and the credits.
  for (char command : std::string("xXqQpP123")) {
    const auto lower = static_cast<SDL_Keycode>(command | 0x20);
    const std::uint16_t shift = (command >= 'A' && command <= 'Z') ? KMOD_LSHIFT : KMOD_NONE;
    cases.push_back(
        typed(std::string(1, command), lower, shift, std::string(1, command), {command}));
  }
  // A synthetic press comes without its Shift, with the right text.
  cases.push_back(typed("synthetic X", SDLK_x, KMOD_NONE, "X", {'X'}));

  const std::vector<KeyCase> named = {
      {"Up", {down(SDLK_UP)}, {0, 72}},
      {"Down", {down(SDLK_DOWN)}, {0, 80}},
      {"Left", {down(SDLK_LEFT)}, {0, 75}},
      {"Right", {down(SDLK_RIGHT)}, {0, 77}},
      {"Home", {down(SDLK_HOME)}, {0, 71}},
      {"End", {down(SDLK_END)}, {0, 79}},
      {"PgUp", {down(SDLK_PAGEUP)}, {0, 73}},
      {"PgDn", {down(SDLK_PAGEDOWN)}, {0, 81}},
      {"Ins", {down(SDLK_INSERT)}, {0, 82}},
      {"Del", {down(SDLK_DELETE)}, {0, 83}},
      {"keypad 8 without Num Lock", {down(SDLK_KP_8)}, {0, 72}},
      {"keypad 3 without Num Lock", {down(SDLK_KP_3)}, {0, 81}},
      {"keypad 8 with Num Lock", {down(SDLK_KP_8, KMOD_NUM), text("8")}, {'8'}},
      {"F1", {down(SDLK_F1)}, {0, 59}},
      {"F10", {down(SDLK_F10)}, {0, 68}},
      {"F12", {down(SDLK_F12)}, {0, 134}},
      {"Shift+F5", {down(SDLK_F5, KMOD_LSHIFT)}, {0, 88}},
      {"Ctrl+F1", {down(SDLK_F1, KMOD_LCTRL)}, {0, 94}},
      {"Alt+F1", {down(SDLK_F1, KMOD_LALT)}, {0, 104}},
      {"Shift+F11", {down(SDLK_F11, KMOD_RSHIFT)}, {0, 135}},
      {"Enter", {down(SDLK_RETURN)}, {13}},
      {"keypad Enter", {down(SDLK_KP_ENTER)}, {13}},
      {"Esc", {down(SDLK_ESCAPE)}, {27}},
      {"Backspace", {down(SDLK_BACKSPACE)}, {8}},
      {"Tab", {down(SDLK_TAB)}, {9}},
      {"Shift+Tab", {down(SDLK_TAB, KMOD_LSHIFT)}, {0, 15}},
      {"Space", {down(SDLK_SPACE), text(" ")}, {32}},
      {"Ctrl+Space", {down(SDLK_SPACE, KMOD_LCTRL)}, {32}},
      // With Alt held SDL also sends the key's character as text: one key only.
      {"Alt+1", {down(SDLK_1, KMOD_LALT), text("1")}, {0, 120}},
      {"Alt+0", {down(SDLK_0, KMOD_LALT), text("0")}, {0, 129}},
      {"Alt+N", {down(SDLK_n, KMOD_LALT), text("n")}, {0, 49}},
      {"Alt+M", {down(SDLK_m, KMOD_LALT), text("m")}, {0, 50}},
      {"Alt+Shift+P", {down(SDLK_p, KMOD_LALT | KMOD_LSHIFT), text("P")}, {0, 25}},
      {"Alt+1 held",
       {down(SDLK_1, KMOD_LALT), text("1"), down(SDLK_1, KMOD_LALT), text("1")},
       {0, 120, 0, 120}},
      {"Alt+1 then 2",
       {down(SDLK_1, KMOD_LALT), text("1"), down(SDLK_2), text("2")},
       {0, 120, '2'}},
      {"Ctrl+A", {down(SDLK_a, KMOD_LCTRL)}, {1}},
      {"Ctrl+P", {down(SDLK_p, KMOD_RCTRL)}, {16}},
      {"Ctrl+Z", {down(SDLK_z, KMOD_LCTRL)}, {26}},
      // AltGr types characters on many layouts.
      {"AltGr+Q", {down(SDLK_q, KMOD_RALT), text("@")}, {'@'}},
      {"Windows AltGr+E", {down(SDLK_e, KMOD_LCTRL | KMOD_RALT), text("€")}, {}},
      // Characters beyond ASCII in code page 437, where it has them.
      {"a umlaut", {down(SDLK_UNKNOWN), text("ä")}, {132}},
      {"sharp s", {down(SDLK_UNKNOWN), text("ß")}, {225}},
      {"e acute", {down(SDLK_UNKNOWN), text("é")}, {130}},
      {"pound", {down(SDLK_UNKNOWN), text("£")}, {156}},
      {"euro, not in the code page", {down(SDLK_UNKNOWN), text("€")}, {}},
      {"CJK, not in the code page", {down(SDLK_UNKNOWN), text("日")}, {}},
      {"a composed text", {text("aä€b")}, {'a', 132, 'b'}},
      {"malformed UTF-8",
       {text("\xC3"), text("\xFF"
                           "c")},
       {'c'}},
      // Taken by the window.
      {"Alt+Enter", {down(SDLK_RETURN, KMOD_LALT)}, {}, WindowCommand::ToggleFullscreen},
      {"Alt+keypad Enter", {down(SDLK_KP_ENTER, KMOD_RALT)}, {}, WindowCommand::ToggleFullscreen},
      {"F11", {down(SDLK_F11)}, {}, WindowCommand::ToggleFullscreen},
      {"Ctrl+Pause", {down(SDLK_PAUSE, KMOD_LCTRL)}, {}, WindowCommand::CtrlBreak},
      {"Print Screen", {down(SDLK_PRINTSCREEN)}, {}, WindowCommand::Screenshot},
      {"Shift+Print Screen", {down(SDLK_PRINTSCREEN, KMOD_LSHIFT)}, {}, WindowCommand::Screenshot},
      {"Alt+Print Screen", {down(SDLK_PRINTSCREEN, KMOD_LALT)}, {}, WindowCommand::Screenshot},
      {"Pause alone", {down(SDLK_PAUSE)}, {}},
      {"Shift alone", {down(SDLK_LSHIFT, KMOD_LSHIFT)}, {}},
  };
  cases.insert(cases.end(), named.begin(), named.end());
  return cases;
}

void PrintTo(const KeyCase& key_case, std::ostream* out) {
  *out << key_case.name;
}

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, ReachesTheProgramAsTheBiosKeyCode) {
  const KeyCase& key_case = GetParam();
  KeyTranslator translator;
  testing::RecordingHost host;
  WindowCommand command = WindowCommand::None;
  for (const Event& event : key_case.events) {
    if (event.is_text) {
      for (const machine::BiosKey& key : translator.text(event.text)) host.keys.push_back(key);
      continue;
    }
    const KeyOutcome outcome = translator.key_down(event.keycode, event.modifiers);
    if (outcome.command != WindowCommand::None) command = outcome.command;
    if (outcome.key) host.keys.push_back(*outcome.key);
  }
  console::Console console(host.machine);
  std::vector<int> reads;
  while (!host.keys.empty() || !host.machine.keyboard.empty()) reads.push_back(console.read_key());
  // A key without a character is read twice.
  if (!reads.empty() && reads.back() == 0) reads.push_back(console.read_key());
  EXPECT_EQ(reads, key_case.reads);
  EXPECT_EQ(command, key_case.command);
}

INSTANTIATE_TEST_SUITE_P(EveryKeyOfTheGame, KeyTable, ::testing::ValuesIn(key_cases()),
                         [](const auto& info) {
                           std::string name;
                           for (char c : info.param.name) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name + "_" + std::to_string(info.index);
                         });

// The upper half of the code page, checked against the C library's own table.
TEST(CodePage437, EveryUpperCodeComesBackFromItsUnicodeCharacter) {
  iconv_t converter = iconv_open("UTF-8", "CP437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int code = 128; code < 256; ++code) {
    char in = static_cast<char>(code);
    std::array<char, 8> out{};
    char* in_at = &in;
    char* out_at = out.data();
    std::size_t in_left = 1;
    std::size_t out_left = out.size();
    ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1));
    const std::string utf8(out.data(), out.size() - out_left);
    EXPECT_EQ(cp437_from_utf8(utf8), std::vector<std::uint8_t>{static_cast<std::uint8_t>(code)})
        << "code " << code;
  }
  iconv_close(converter);
}

}  // namespace
}  // namespace glimtok::sdl
