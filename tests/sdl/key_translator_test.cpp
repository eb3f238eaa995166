// The window's key events as the program reads them.

#include "host/sdl/key_translator.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/sdl/cp437.h"
#include "support/recording_host.h"
#include "support/standard_bios_keys.h"

namespace glimtok::sdl {
namespace {

// One event as SDL delivers it: a key-down with its modifiers, or text.
struct Event {
  // Chooses the fields that count: the key code and modifiers when false, the text when true.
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

// The events of one case go to a single translator in order. An empty list of reads with no
// command means that the events must have no effect at all.
struct KeyCase {
  std::string name;
  std::vector<Event> events;
  std::vector<int> reads;  // what the program's key reads return, in order
  WindowCommand command = WindowCommand::None;
};

using machine::Modifier;
using machine::NamedKey;
using testing::StandardAlt;
using testing::StandardCtrl;

// What the program's key reads return for a code: its character, or 0 and then its scan code.
std::vector<int> reads_of(machine::BiosKey key) {
  // A key with character 0 and scan code 72 becomes {0, 72}, two reads; one with character 'a'
  // becomes {'a'}, and its scan code is not seen by the program.
  if (key.character != 0) return {key.character};
  return {0, key.scan_code};
}
// The expected code comes from the standard tables in the test support, not from the translator,
// so a mistake there cannot confirm itself.
std::vector<int> reads_of(NamedKey key, Modifier modifier = Modifier::None) {
  return reads_of(testing::StandardCode(key, modifier));
}
std::vector<int> joined(std::vector<int> first, const std::vector<int>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A press of a key with a character: SDL sends the key-down, then the text.
KeyCase typed(const std::string& name, SDL_Keycode keycode, std::uint16_t modifiers,
              const std::string& utf8, std::vector<int> reads) {
  return {name, {down(keycode, modifiers), text(utf8)}, std::move(reads)};
}

// Builds the whole table, from the plain letters to the keys that the window takes. The rows for
// text also fix what is dropped: "aä€b" loses only the euro, and a stray byte before "c" does not
// take the "c" with it.
std::vector<KeyCase> key_cases() {
  std::vector<KeyCase> cases;
  // The board's letters, in both cases.
  for (char letter = 'a'; letter <= 'o'; ++letter) {
    const char upper = static_cast<char>(letter - 'a' + 'A');
    cases.push_back(
        typed(std::string(1, letter), letter, KMOD_NONE, std::string(1, letter), {letter}));
    // SDL names a letter key by its small letter whatever Shift does, so the capital has the same
    // key code and differs in its modifier and its text.
    cases.push_back(
        typed(std::string(1, upper), letter, KMOD_LSHIFT, std::string(1, upper), {upper}));
  }
  // The commands of the title menu, the match, practice and the credits.
  for (char command : std::string("xXqQpP123")) {
    // Setting bit 0x20 makes a capital small: 'X' is 0x58 and becomes 0x78, 'x'. Small letters and
    // the digits already have the bit ('1' is 0x31) and stay as they are.
    const auto lower = static_cast<SDL_Keycode>(command | 0x20);
    const std::uint16_t shift = (command >= 'A' && command <= 'Z') ? KMOD_LSHIFT : KMOD_NONE;
    cases.push_back(
        typed(std::string(1, command), lower, shift, std::string(1, command), {command}));
  }
  // A synthetic press comes without its Shift, with the right text.
  cases.push_back(typed("synthetic X", SDLK_x, KMOD_NONE, "X", {'X'}));

  // The translator's own rules; the codes themselves are the standard tables'.
  const std::vector<KeyCase> named = {
      {"keypad 8 without Num Lock", {down(SDLK_KP_8)}, reads_of(NamedKey::Up)},
      {"keypad 3 without Num Lock", {down(SDLK_KP_3)}, reads_of(NamedKey::PgDn)},
      {"keypad 8 with Num Lock", {down(SDLK_KP_8, KMOD_NUM), text("8")}, {'8'}},
      {"right Shift+F11", {down(SDLK_F11, KMOD_RSHIFT)}, reads_of(NamedKey::F11, Modifier::Shift)},
      {"keypad Enter", {down(SDLK_KP_ENTER)}, reads_of(NamedKey::Enter)},
      // With Alt held SDL also sends the key's character as text: one key only.
      {"Alt+1 with its text", {down(SDLK_1, KMOD_LALT), text("1")}, reads_of(*StandardAlt('1'))},
      {"Alt+Shift+P",
       {down(SDLK_p, KMOD_LALT | KMOD_LSHIFT), text("P")},
       reads_of(*StandardAlt('P'))},
      {"Alt+1 held",
       {down(SDLK_1, KMOD_LALT), text("1"), down(SDLK_1, KMOD_LALT), text("1")},
       joined(reads_of(*StandardAlt('1')), reads_of(*StandardAlt('1')))},
      {"Alt+1 then 2",
       {down(SDLK_1, KMOD_LALT), text("1"), down(SDLK_2), text("2")},
       joined(reads_of(*StandardAlt('1')), {'2'})},
      {"right Ctrl+P", {down(SDLK_p, KMOD_RCTRL)}, reads_of(*StandardCtrl('p'))},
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
      {"Scroll Lock", {down(SDLK_SCROLLLOCK)}, {}, WindowCommand::ReadScreen},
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
  // One translator serves the whole case because it carries state from a key-down to the text
  // after it: that is how Alt+1 followed by the text "1" stays one key.
  KeyTranslator translator;
  testing::RecordingHost host;
  WindowCommand command = WindowCommand::None;
  for (const Event& event : key_case.events) {
    if (event.is_text) {
      for (const machine::BiosKey& key : translator.text(event.text)) host.keys.push_back(key);
      continue;
    }
    const KeyOutcome outcome = translator.key_down(event.keycode, event.modifiers);
    // Only a real command is kept, so a later event without one does not wipe out what an earlier
    // event asked for.
    if (outcome.command != WindowCommand::None) command = outcome.command;
    if (outcome.key) host.keys.push_back(*outcome.key);
  }
  // The keys are read back through the console, as the program reads them. One may wait in the
  // host's list or in the machine's keyboard, so reading goes on until both are empty. A final 0
  // is only the first half of a key, and one more read fetches its scan code.
  console::Console console(host.machine);
  std::vector<int> reads;
  while (!host.keys.empty() || !host.machine.keyboard.empty()) reads.push_back(console.read_key());
  // A key without a character is read twice.
  if (!reads.empty() && reads.back() == 0) reads.push_back(console.read_key());
  // Both results are compared in each case, so a key that the window takes must leave no read, and
  // a key that the program reads must give no command.
  EXPECT_EQ(reads, key_case.reads);
  EXPECT_EQ(command, key_case.command);
}

INSTANTIATE_TEST_SUITE_P(EveryKeyOfTheGame, KeyTable, ::testing::ValuesIn(key_cases()),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores here, so
                           // "Alt+1 held" becomes "Alt_1_held". The index at the end keeps names
                           // apart that differ only in replaced signs.
                           std::string name;
                           for (char c : info.param.name) {
                             // The cast matters for bytes above 127: where char is signed they
                             // would reach isalnum as negative numbers, for which it is undefined.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name + "_" + std::to_string(info.index);
                         });

// The main keyboard's keys without a character, as SDL names them.
constexpr std::array<std::pair<NamedKey, SDL_Keycode>, 27> kNamedKeycodes = {{
    {NamedKey::Enter, SDLK_RETURN},  {NamedKey::Esc, SDLK_ESCAPE},
    {NamedKey::Tab, SDLK_TAB},       {NamedKey::Backspace, SDLK_BACKSPACE},
    {NamedKey::Space, SDLK_SPACE},   {NamedKey::Up, SDLK_UP},
    {NamedKey::Down, SDLK_DOWN},     {NamedKey::Left, SDLK_LEFT},
    {NamedKey::Right, SDLK_RIGHT},   {NamedKey::Home, SDLK_HOME},
    {NamedKey::End, SDLK_END},       {NamedKey::PgUp, SDLK_PAGEUP},
    {NamedKey::PgDn, SDLK_PAGEDOWN}, {NamedKey::Ins, SDLK_INSERT},
    {NamedKey::Del, SDLK_DELETE},    {NamedKey::F1, SDLK_F1},
    {NamedKey::F2, SDLK_F2},         {NamedKey::F3, SDLK_F3},
    {NamedKey::F4, SDLK_F4},         {NamedKey::F5, SDLK_F5},
    {NamedKey::F6, SDLK_F6},         {NamedKey::F7, SDLK_F7},
    {NamedKey::F8, SDLK_F8},         {NamedKey::F9, SDLK_F9},
    {NamedKey::F10, SDLK_F10},       {NamedKey::F11, SDLK_F11},
    {NamedKey::F12, SDLK_F12},
}};

// The order is that of the columns in the standard table: the same index picks the modifier here,
// its name and its code.
constexpr std::array<std::uint16_t, 4> kModifierKeys = {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL,
                                                        KMOD_LALT};

// The keys that one press gives, its key-down and the text SDL sends after it.
std::vector<machine::BiosKey> keys_of_press(KeyTranslator& translator, SDL_Keycode keycode,
                                            std::uint16_t modifiers, std::string_view utf8) {
  // All keys of the press are collected, so a press that gives a key twice, once from the key-down
  // and again from its text, fails the comparison. The outcome's command is not looked at.
  std::vector<machine::BiosKey> keys;
  const KeyOutcome outcome = translator.key_down(keycode, modifiers);
  if (outcome.key) keys.push_back(*outcome.key);
  for (const machine::BiosKey& key : translator.text(utf8)) keys.push_back(key);
  return keys;
}

TEST(StandardKeys, EveryNamedKeyWithEveryModifierGivesItsStandardCode) {
  for (const auto& row : testing::kStandardNamedKeys) {
    // The search counts on finding the key, so a key added to the standard table needs its row in
    // kNamedKeycodes as well.
    const auto keycode =
        std::ranges::find(kNamedKeycodes, row.key, &std::pair<NamedKey, SDL_Keycode>::first)
            ->second;
    for (int m = 0; m < machine::kModifierCount; ++m) {
      const std::string name = std::string(testing::kModifierNames[m]) + std::string(row.name);
      // Alt+Enter and F11 alone are the window's.
      if (name == "Alt+Enter" || name == "F11") continue;
      // A new translator for each press keeps what one press leaves waiting, such as a text to be
      // ignored after Alt, out of the next.
      KeyTranslator translator;
      // Space is the one key in this list that also comes with a text. Key-down and text together
      // must still give exactly one key, whatever the modifier.
      const std::string utf8 = row.key == NamedKey::Space ? " " : "";
      EXPECT_EQ(keys_of_press(translator, keycode, kModifierKeys[m], utf8),
                std::vector<machine::BiosKey>{testing::FromWord(row.codes[m])})
          << name;
    }
  }
}

TEST(StandardKeys, EveryPrintableCharacterTypedGivesItsKeysCode) {
  // From the space, 32, to the tilde, 126; 127 is the Delete control character and is left out.
  for (char c = 32; c < 127; ++c) {
    KeyTranslator translator;
    // The text arrives here without a key-down, so the translator has to find the key's code from
    // the character alone.
    EXPECT_EQ(translator.text(std::string(1, c)),
              std::vector<machine::BiosKey>{*testing::StandardTyped(c)})
        << c;
  }
}

TEST(StandardKeys, AltWithALetterOrDigitAndCtrlWithALetterGiveTheirStandardCodes) {
  for (char c : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789")) {
    KeyTranslator translator;
    const std::string utf8(1, c);
    // The character serves as the key code as well, since SDL's codes for small letters and digits
    // are their ASCII values. The text that follows Alt must add no second key.
    EXPECT_EQ(keys_of_press(translator, c, KMOD_LALT, utf8),
              std::vector<machine::BiosKey>{*StandardAlt(c)})
        << "Alt+" << c;
    // The digits end at '9', 57, and the small letters begin at 97, so this lets only the letters
    // through to the Ctrl check.
    if (c > '9') {
      EXPECT_EQ(keys_of_press(translator, c, KMOD_LCTRL, ""),
                std::vector<machine::BiosKey>{*StandardCtrl(c)})
          << "Ctrl+" << c;
    }
  }
}

// The upper half of the code page, checked against the C library's own table.
TEST(ScreenshotKey, IsPrintScreenUnlessAnotherIsChosenWhichThenTypesNothing) {
  // The same translator is used to the end of the test, because each choice must replace the one
  // before it.
  KeyTranslator keys;
  EXPECT_EQ(keys.key_down(SDLK_PRINTSCREEN, KMOD_NONE),
            (KeyOutcome{std::nullopt, WindowCommand::Screenshot}));
  // Until it is chosen, F12 belongs to the program and gives its ordinary code.
  EXPECT_EQ(keys.key_down(SDLK_F12, KMOD_NONE).key,
            machine::bios_key(NamedKey::F12, Modifier::None));

  keys.set_screenshot_key(machine::bios_key(NamedKey::F12, Modifier::None));
  EXPECT_EQ(keys.key_down(SDLK_F12, KMOD_NONE),
            (KeyOutcome{std::nullopt, WindowCommand::Screenshot}));
  // Once replaced, Print Screen gives neither a command nor a key; it does not fall through to the
  // program.
  EXPECT_EQ(keys.key_down(SDLK_PRINTSCREEN, KMOD_NONE), KeyOutcome{});
  // Only that key: Shift+F12 is the program's.
  EXPECT_EQ(keys.key_down(SDLK_F12, KMOD_LSHIFT).key,
            machine::bios_key(NamedKey::F12, Modifier::Shift));

  // A chosen Alt+S: its letter's text that follows is no key either.
  keys.set_screenshot_key(machine::alt_key('s'));
  // The chosen key is matched with its modifier, so the press becomes a command where Alt+S would
  // otherwise be the program's key.
  EXPECT_EQ(keys.key_down(SDLK_s, KMOD_LALT),
            (KeyOutcome{std::nullopt, WindowCommand::Screenshot}));
  EXPECT_TRUE(keys.text("s").empty());
  // Only the one text that belongs to the press is ignored. A second "s" is typed as usual, so the
  // letter is not lost for good.
  EXPECT_EQ(keys.text("s").size(), 1u);
}

// The same rules as for the screenshot key, checked for the key that asks for ReadScreen: the
// choice replaces Scroll Lock, and the chosen key with another modifier stays the program's.
TEST(ReadKey, IsScrollLockUnlessAnotherIsChosenWhichThenTypesNothing) {
  KeyTranslator keys;
  EXPECT_EQ(keys.key_down(SDLK_SCROLLLOCK, KMOD_NONE),
            (KeyOutcome{std::nullopt, WindowCommand::ReadScreen}));
  keys.set_read_key(machine::bios_key(NamedKey::F9, Modifier::None));
  EXPECT_EQ(keys.key_down(SDLK_F9, KMOD_NONE),
            (KeyOutcome{std::nullopt, WindowCommand::ReadScreen}));
  EXPECT_EQ(keys.key_down(SDLK_SCROLLLOCK, KMOD_NONE), KeyOutcome{});
  EXPECT_EQ(keys.key_down(SDLK_F9, KMOD_LSHIFT).key,
            machine::bios_key(NamedKey::F9, Modifier::Shift));
  // Beside a chosen screenshot key, each keeps its own.
  keys.set_screenshot_key(machine::bios_key(NamedKey::F12, Modifier::None));
  // Both choices are set by now. Each key must still give its own command, which would fail if the
  // second choice had replaced the first.
  EXPECT_EQ(keys.key_down(SDLK_F12, KMOD_NONE).command, WindowCommand::Screenshot);
  EXPECT_EQ(keys.key_down(SDLK_F9, KMOD_NONE).command, WindowCommand::ReadScreen);
}

TEST(CodePage437, EveryUpperCodeComesBackFromItsUnicodeCharacter) {
  // iconv_open takes the target first and the source second, so this converts from the code page
  // to UTF-8, the opposite way to the function under test.
  iconv_t converter = iconv_open("UTF-8", "CP437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int code = 128; code < 256; ++code) {
    char in = static_cast<char>(code);
    // Eight bytes are ample, as one character takes at most four in UTF-8.
    std::array<char, 8> out{};
    char* in_at = &in;
    char* out_at = out.data();
    // iconv moves the pointers and lowers both counts as it works, so they are set anew for each
    // code.
    std::size_t in_left = 1;
    std::size_t out_left = out.size();
    ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1));
    // The length is what was used of the buffer. Code 132 is "ä", two bytes in UTF-8: 6 of the 8
    // are left, and 8 - 6 gives 2.
    const std::string utf8(out.data(), out.size() - out_left);
    // The result must be exactly one byte, the code that the loop started from, so a character
    // that is dropped or mapped to another code fails here.
    EXPECT_EQ(cp437_from_utf8(utf8), std::vector<std::uint8_t>{static_cast<std::uint8_t>(code)})
        << "code " << code;
  }
  iconv_close(converter);
}

}  // namespace
}  // namespace glimtok::sdl
