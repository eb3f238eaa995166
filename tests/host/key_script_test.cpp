// What a key script types (the BIOS codes that reach the keyboard buffer), and the
// script text that a recording writes for each key.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/common/key_script.h"
#include "machine/bios_keys.h"

namespace glimtok::host {
namespace {

// Checks the key script language in both directions: parse_key_script() turns text into keys or an
// error with its position, and script_text() turns a key back into text. typed(), extended() and
// kCtrlBreak build the expected keys, which the tables of good and malformed scripts are compared
// with. The later tests write keys as text and parse that text again, so a change to the syntax on
// one side alone makes them fail.
ScriptKey typed(std::uint8_t character, std::uint8_t scan_code) {
  return {{character, scan_code}, false};
}
// Character 0 marks a key that has no character, so the scan code alone tells which it is: {Up} is
// 0 with 72.
ScriptKey extended(std::uint8_t scan_code) {
  return {{0, scan_code}, false};
}
// Ctrl+Break has no key code of its own here; the flag is what sets it apart from an empty code.
const ScriptKey kCtrlBreak{{}, true};

struct ScriptCase {
  std::string script;
  std::vector<ScriptKey> keys;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its script,
// quoted, instead of dumping the bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.script);
}

class KeyScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScriptTest, TypesTheKeysItNames) {
  const auto parsed = parse_key_script(GetParam().script);
  // The message after the assertion is evaluated only when it fails, so std::get cannot throw here
  // on a script that parsed.
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptKey>>(parsed))
      << std::get<ScriptError>(parsed).message;
  EXPECT_EQ(std::get<std::vector<ScriptKey>>(parsed), GetParam().keys);
}

// Upper and lower case share a scan code and differ in the character: x and X both have 0x2D. Ctrl
// with a letter gives the letter's place in the alphabet, so C is 3 and Z is 26, with the letter's
// own scan code. A doubled brace types one {, and a } outside a name types itself, so "{{Up}" is
// the four characters {, U, p and }, not the arrow key.
INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScriptTest,
    ::testing::Values(
        ScriptCase{"", {}}, ScriptCase{"x", {typed('x', 0x2D)}},
        ScriptCase{"X", {typed('X', 0x2D)}},
        ScriptCase{"a5 ~",
                   {typed('a', 0x1E), typed('5', 0x06), typed(' ', 0x39), typed('~', 0x29)}},
        ScriptCase{"{Enter}", {typed(13, 0x1C)}}, ScriptCase{"{Esc}", {typed(27, 0x01)}},
        ScriptCase{"{Tab}", {typed(9, 0x0F)}}, ScriptCase{"{Backspace}", {typed(8, 0x0E)}},
        ScriptCase{"{Space}", {typed(32, 0x39)}}, ScriptCase{"{Up}", {extended(72)}},
        ScriptCase{"{Down}", {extended(80)}}, ScriptCase{"{Left}", {extended(75)}},
        ScriptCase{"{Right}", {extended(77)}}, ScriptCase{"{Home}", {extended(71)}},
        ScriptCase{"{End}", {extended(79)}}, ScriptCase{"{PgUp}", {extended(73)}},
        ScriptCase{"{PgDn}", {extended(81)}}, ScriptCase{"{Ins}", {extended(82)}},
        ScriptCase{"{Del}", {extended(83)}}, ScriptCase{"{F1}", {extended(59)}},
        ScriptCase{"{F10}", {extended(68)}}, ScriptCase{"{F11}", {extended(133)}},
        ScriptCase{"{F12}", {extended(134)}}, ScriptCase{"{Shift+F5}", {extended(88)}},
        ScriptCase{"{Ctrl+F1}", {extended(94)}}, ScriptCase{"{Alt+F4}", {extended(107)}},
        ScriptCase{"{Shift+Tab}", {extended(15)}}, ScriptCase{"{Ctrl+Left}", {extended(115)}},
        ScriptCase{"{Alt+1}", {extended(120)}}, ScriptCase{"{Alt+0}", {extended(129)}},
        ScriptCase{"{Alt+N}", {extended(49)}}, ScriptCase{"{Alt+M}", {extended(50)}},
        ScriptCase{"{Alt+x}", {extended(45)}}, ScriptCase{"{Ctrl+C}", {typed(3, 0x2E)}},
        ScriptCase{"{Ctrl+Z}", {typed(26, 0x2C)}}, ScriptCase{"{{", {typed('{', 0x1A)}},
        ScriptCase{"}", {typed('}', 0x1B)}},
        ScriptCase{"{{Up}",
                   {typed('{', 0x1A), typed('U', 0x16), typed('p', 0x19), typed('}', 0x1B)}},
        ScriptCase{"{CtrlBreak}", {kCtrlBreak}},
        ScriptCase{
            "1{F1}x{CtrlBreak}q",
            {typed('1', 0x02), extended(59), typed('x', 0x2D), kCtrlBreak, typed('q', 0x10)}}));

// Positions count from 1: in "abcdef{Foo}" six characters come before the brace, so the error is
// at 7.
struct MalformedCase {
  std::string script;
  std::size_t position;
  std::string message;
};

void PrintTo(const MalformedCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.script);
}

class MalformedScriptTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScriptTest, IsRefusedAtItsPosition) {
  const auto parsed = parse_key_script(GetParam().script);
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
  const ScriptError& error = std::get<ScriptError>(parsed);
  EXPECT_EQ(error.position, GetParam().position);
  EXPECT_EQ(error.message, GetParam().message);
}

// An error in a name is placed at its opening brace, but an unprintable character at itself, even
// inside braces: "{Up\r}" gives 4, not 1. In "{{{Foo}" the first two braces are a typed {, so the
// name starts at 3. Names must match in case, and text beyond ASCII is refused at its first byte.
INSTANTIATE_TEST_SUITE_P(
    Scripts, MalformedScriptTest,
    ::testing::Values(MalformedCase{"abcdef{Foo}", 7, "unknown key name {Foo}"},
                      MalformedCase{"{enter}", 1, "unknown key name {enter}"},
                      MalformedCase{"{Shift+x}", 1, "unknown key name {Shift+x}"},
                      MalformedCase{"{Ctrl+1}", 1, "unknown key name {Ctrl+1}"},
                      MalformedCase{"{Alt+}", 1, "unknown key name {Alt+}"},
                      MalformedCase{"{Alt+F13}", 1, "unknown key name {Alt+F13}"},
                      MalformedCase{"{{{Foo}", 3, "unknown key name {Foo}"},
                      MalformedCase{"ab{Enter", 3, "{ without a closing }"},
                      MalformedCase{"x{", 2, "{ without a closing }"},
                      MalformedCase{"ab{}", 3, "empty key name {}"},
                      MalformedCase{"x\n", 2, "character 0x0A is not a printable key"},
                      MalformedCase{"\tx", 1, "character 0x09 is not a printable key"},
                      MalformedCase{"{Up\r}", 4, "character 0x0D is not a printable key"},
                      MalformedCase{"ok\x7f", 3, "character 0x7F is not a printable key"},
                      MalformedCase{"\xc3\xa9", 1, "character 0xC3 is not a printable key"}));

// A recording writes each key as script text; typing that text gives the same key back.
void ExpectRoundTrip(const ScriptKey& key) {
  // An assertion in this helper returns from the helper only, so the loops that call it go on to
  // the next key.
  const std::optional<std::string> text = script_text(key);
  ASSERT_TRUE(text.has_value()) << int(key.key.character) << "/" << int(key.key.scan_code);
  const auto parsed = parse_key_script(*text);
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptKey>>(parsed)) << *text;
  // Comparing with a list of one also catches text that types extra keys besides the right one.
  EXPECT_EQ(std::get<std::vector<ScriptKey>>(parsed), std::vector<ScriptKey>{key}) << *text;
}

TEST(ScriptText, EveryNamedKeyWithEveryModifierRoundTrips) {
  int keys = 0;
  for (int k = 0; k < machine::kNamedKeyCount; ++k) {
    for (int m = 0; m < machine::kModifierCount; ++m) {
      const auto code =
          machine::bios_key(static_cast<machine::NamedKey>(k), static_cast<machine::Modifier>(m));
      // A missing code is skipped here but not forgiven: the count after the loops would then fall
      // short.
      if (!code) continue;
      SCOPED_TRACE("key " + std::to_string(k) + " modifier " + std::to_string(m));
      ExpectRoundTrip({*code});
      ++keys;
    }
  }
  // The BIOS has a code for every named key with every modifier.
  EXPECT_EQ(keys, machine::kNamedKeyCount * machine::kModifierCount);
}

TEST(ScriptText, EveryPrintableAltAndCtrlKeyRoundTrips) {
  // This range includes {, which has to be written doubled to come back as one key.
  for (int c = 32; c <= 126; ++c) ExpectRoundTrip({machine::character_key(c)});
  // A string_view leaves out the closing null that a loop over the bare literal would visit and
  // pass to alt_key().
  for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    ExpectRoundTrip({*machine::alt_key(c)});
  }
  // Letters only, since a digit with Ctrl is no key of the script language: "{Ctrl+1}" is among
  // the malformed scripts.
  for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    ExpectRoundTrip({*machine::ctrl_key(c)});
  }
  ExpectRoundTrip(kCtrlBreak);
}

// Several keys share a scan code, and the character decides the name: 0x1C is Enter with 13 and
// Ctrl+Enter with 10, and scan code 15 is Tab with 9 and Shift+Tab with 0.
TEST(ScriptText, WritesEachKeyAsAPersonWouldTypeIt) {
  const struct {
    ScriptKey key;
    std::string_view text;
  } cases[] = {
      {typed('x', 0x2D), "x"},     {typed('X', 0x2D), "X"},           {typed(' ', 0x39), " "},
      {typed('{', 0x1A), "{{"},    {typed('}', 0x1B), "}"},           {typed(13, 0x1C), "{Enter}"},
      {typed(27, 0x01), "{Esc}"},  {typed(8, 0x0E), "{Backspace}"},   {typed(9, 0x0F), "{Tab}"},
      {extended(72), "{Up}"},      {extended(88), "{Shift+F5}"},      {extended(15), "{Shift+Tab}"},
      {extended(94), "{Ctrl+F1}"}, {typed(10, 0x1C), "{Ctrl+Enter}"}, {extended(107), "{Alt+F4}"},
      {extended(45), "{Alt+X}"},   {extended(120), "{Alt+1}"},        {typed(3, 0x2E), "{Ctrl+C}"},
      {kCtrlBreak, "{CtrlBreak}"},
  };
  // A key without text compares unequal to the expected text and fails its own case, while the
  // loop goes on.
  for (const auto& c : cases) EXPECT_EQ(script_text(c.key), c.text) << c.text;
}

TEST(ScriptText, NothingForACodeNoScriptTypes) {
  // A character beyond ASCII (code page 437's é), a printable character with
  // another key's scan code, a scan code of no key, and an empty code.
  for (const ScriptKey& key : {typed(0x82, 0), typed('a', 0x30), extended(0xFF), extended(0)}) {
    EXPECT_FALSE(script_text(key).has_value())
        << int(key.key.character) << "/" << int(key.key.scan_code);
  }
}

TEST(ScriptText, ARecordedScriptTypesWhatWasRecorded) {
  // After x, "{{" is a typed brace and {CtrlBreak} follows it; the second } after Shift+F5 is a
  // typed brace as well.
  const auto parsed = parse_key_script("1{F1}x{{{CtrlBreak}{Shift+F5}}{Alt+q}{Ctrl+z} q");
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptKey>>(parsed));
  const auto& keys = std::get<std::vector<ScriptKey>>(parsed);
  std::string recorded;
  // value() throws if a key has no text, which fails the test instead of silently dropping the
  // key.
  for (const ScriptKey& key : keys) recorded += script_text(key).value();
  // The text need not match the input exactly: letters after Alt and Ctrl come out as capitals, so
  // q and z become Q and Z.
  EXPECT_EQ(recorded, "1{F1}x{{{CtrlBreak}{Shift+F5}}{Alt+Q}{Ctrl+Z} q");
  // What has to match is the keys, so the recorded text is parsed again and compared with the
  // first list.
  EXPECT_EQ(std::get<std::vector<ScriptKey>>(parse_key_script(recorded)), keys);
}

}  // namespace
}  // namespace glimtok::host
