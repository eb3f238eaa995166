// What a key script types (the BIOS codes that reach the keyboard buffer), and the
// script text that a recording writes for each key.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/keys/key_script.h"
#include "machine/bios_keys.h"
#include "support/standard_bios_keys.h"

namespace glimtok::host {
namespace {

using machine::Modifier;
using machine::NamedKey;

// The keys as the standard tables give them.
ScriptKey typed(char character) {
  // Dereferenced without a check, so the character has to be one that the standard tables hold;
  // the tests pass printable ASCII, 32 to 126.
  return {*testing::StandardTyped(character)};
}
// Needs no dereference, unlike its neighbours: the result is used directly as a key's code.
ScriptKey named(NamedKey key, Modifier modifier = Modifier::None) {
  return {testing::StandardCode(key, modifier)};
}
// Takes a letter of either case or a digit; as in typed(), the result is not checked.
ScriptKey alt(char letter_or_digit) {
  return {*testing::StandardAlt(letter_or_digit)};
}
// Letters only: a script with {Ctrl+1} is refused.
ScriptKey ctrl(char letter) {
  return {*testing::StandardCtrl(letter)};
}
// A code as it stands, for codes that no key gives.
ScriptKey raw(std::uint8_t character, std::uint8_t scan_code) {
  // The false marks an ordinary key, not a Ctrl-Break.
  return {{character, scan_code}, false};
}
// Ctrl-Break is told by its flag, not by a code. The same empty code without the flag, raw(0, 0),
// is a key that script_text refuses.
const ScriptKey kCtrlBreak{{}, true};
// A wait is stored in the key that follows it. The key is taken by value, so kCtrlBreak itself
// stays without one.
ScriptKey after(std::uint32_t wait_ms, ScriptKey key) {
  key.wait_ms = wait_ms;
  return key;
}

// Reports a refused script with ADD_FAILURE, because googletest's fatal assertions need a function
// returning void. The empty list lets a calling loop go on to its next script.
std::vector<ScriptKey> Parsed(const std::string& script) {
  const auto parsed = parse_key_script(script);
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    ADD_FAILURE() << script << " refused at " << error->position << ": " << error->message;
    return {};
  }
  return std::get<std::vector<ScriptKey>>(parsed);
}

TEST(KeyScript, EveryNamedKeyWithEveryModifierTypesItsStandardCode) {
  for (const auto& row : testing::kStandardNamedKeys) {
    // The number m indexes both the modifier names and the codes of a row, so the two tables have
    // to list the modifiers in the same order.
    for (int m = 0; m < machine::kModifierCount; ++m) {
      const std::string script =
          "{" + std::string(testing::kModifierNames[m]) + std::string(row.name) + "}";
      EXPECT_EQ(Parsed(script), std::vector<ScriptKey>{{testing::FromWord(row.codes[m])}})
          << script;
    }
  }
}

TEST(KeyScript, EveryPrintableCharacterTypesItsKey) {
  for (char c = 32; c < 127; ++c) {
    // A single '{' opens a key name, so the character itself is written twice. A '}' outside a
    // name needs no such care.
    const std::string script = c == '{' ? "{{" : std::string(1, c);
    EXPECT_EQ(Parsed(script), std::vector<ScriptKey>{typed(c)}) << script;
  }
}

TEST(KeyScript, AltWithALetterOrDigitAndCtrlWithALetterTypeTheirStandardCodes) {
  for (char c : std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    EXPECT_EQ(Parsed("{Alt+" + std::string(1, c) + "}"), std::vector<ScriptKey>{alt(c)}) << c;
    EXPECT_EQ(Parsed("{Ctrl+" + std::string(1, c) + "}"), std::vector<ScriptKey>{ctrl(c)}) << c;
  }
  // Digits are tried with Alt alone, since the parser refuses them with Ctrl.
  for (char c : std::string_view("0123456789")) {
    EXPECT_EQ(Parsed("{Alt+" + std::string(1, c) + "}"), std::vector<ScriptKey>{alt(c)}) << c;
  }
}

// A script and the keys it has to type, in order, with their waits.
struct ScriptCase {
  std::string script;
  std::vector<ScriptKey> keys;
};

// googletest finds this overload by the argument's type, so it stays in the same namespace as
// ScriptCase. Failures then show the script, escaped, instead of the struct's raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.script);
}

class KeyScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScriptTest, TypesTheKeysItNames) {
  const auto parsed = parse_key_script(GetParam().script);
  // The text after << is evaluated only if the assertion fails, which is when the variant holds
  // the error that std::get asks for.
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptKey>>(parsed))
      << std::get<ScriptError>(parsed).message;
  EXPECT_EQ(std::get<std::vector<ScriptKey>>(parsed), GetParam().keys);
}

// The script's own syntax; the codes of the keys are the standard tables'.
INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScriptTest,
    ::testing::Values(
        ScriptCase{"", {}}, ScriptCase{"x", {typed('x')}}, ScriptCase{"X", {typed('X')}},
        ScriptCase{"a5 ~", {typed('a'), typed('5'), typed(' '), typed('~')}},
        ScriptCase{"{Alt+x}", {alt('x')}}, ScriptCase{"{{", {typed('{')}},
        ScriptCase{"}", {typed('}')}},
        ScriptCase{"{{Up}", {typed('{'), typed('U'), typed('p'), typed('}')}},
        ScriptCase{"{CtrlBreak}", {kCtrlBreak}},
        ScriptCase{"1{F1}x{CtrlBreak}q",
                   {typed('1'), named(NamedKey::F1), typed('x'), kCtrlBreak, typed('q')}},
        // A recording's pace and layout.
        ScriptCase{"{Wait 250}x", {after(250, typed('x'))}}, ScriptCase{"{Wait 0}x", {typed('x')}},
        ScriptCase{"{Wait 100}{Wait 50}{Up}", {after(150, named(NamedKey::Up))}},
        ScriptCase{"{Wait 4294967295}x", {after(4294967295u, typed('x'))}},
        ScriptCase{"x{Wait 99}", {typed('x')}}, ScriptCase{"x\n", {typed('x')}},
        ScriptCase{"\n\r\n", {}},
        ScriptCase{"1\n{Wait 1200}a\r\n{Wait 30}{CtrlBreak}\n",
                   {typed('1'), after(1200, typed('a')), after(30, kCtrlBreak)}}));

// The position counts from 1. It is that of the opening brace for a bad name or wait, and that of
// the character itself for an unprintable one.
struct MalformedCase {
  std::string script;
  std::size_t position;
  std::string message;
};

// Serves the same purpose as the overload for ScriptCase.
void PrintTo(const MalformedCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.script);
}

class MalformedScriptTest : public ::testing::TestWithParam<MalformedCase> {};

// The message is compared whole, so a change of wording in the parser has to be made here too.
TEST_P(MalformedScriptTest, IsRefusedAtItsPosition) {
  const auto parsed = parse_key_script(GetParam().script);
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
  const ScriptError& error = std::get<ScriptError>(parsed);
  EXPECT_EQ(error.position, GetParam().position);
  EXPECT_EQ(error.message, GetParam().message);
}

// In "{{{Foo}" the first two braces type one '{', so the bad name opens at 3. "{Wait 4294967295}"
// is 17 characters long, so the wait that takes the sum past the limit opens at 18. A newline
// inside braces is reported at its own place, 4 in "{Up\n}", and a carriage return is accepted
// only right before a newline. A name of 41 letters is cut to 40 with dots after it, while one of
// 40 is shown whole.
INSTANTIATE_TEST_SUITE_P(
    Scripts, MalformedScriptTest,
    ::testing::Values(
        MalformedCase{"abcdef{Foo}", 7, "unknown key name {Foo}"},
        MalformedCase{"{enter}", 1, "unknown key name {enter}"},
        MalformedCase{"{Shift+x}", 1, "unknown key name {Shift+x}"},
        MalformedCase{"{Ctrl+1}", 1, "unknown key name {Ctrl+1}"},
        MalformedCase{"{Alt+}", 1, "unknown key name {Alt+}"},
        MalformedCase{"{Alt+F13}", 1, "unknown key name {Alt+F13}"},
        MalformedCase{"{{{Foo}", 3, "unknown key name {Foo}"},
        // A long unknown name is shown by its first 40 characters.
        MalformedCase{"{" + std::string(40, 'n') + "}", 1,
                      "unknown key name {" + std::string(40, 'n') + "}"},
        MalformedCase{"x{" + std::string(41, 'n') + "}", 2,
                      "unknown key name {" + std::string(40, 'n') + "...}"},
        MalformedCase{"ab{Enter", 3, "{ without a closing }"},
        MalformedCase{"x{", 2, "{ without a closing }"},
        MalformedCase{"ab{}", 3, "empty key name {}"},
        MalformedCase{"x\r", 2, "character 0x0D is not a printable key"},
        MalformedCase{"{Up\n}", 4, "character 0x0A is not a printable key"},
        MalformedCase{"{Wait}", 1, "{Wait N} takes a whole number of milliseconds"},
        MalformedCase{"{Wait }", 1, "{Wait N} takes a whole number of milliseconds"},
        MalformedCase{"{Wait -1}", 1, "{Wait N} takes a whole number of milliseconds"},
        MalformedCase{"{Wait +1}", 1, "{Wait N} takes a whole number of milliseconds"},
        MalformedCase{"{Wait 1 }", 1, "{Wait N} takes a whole number of milliseconds"},
        MalformedCase{"{Wait  1}", 1, "{Wait N} takes a whole number of milliseconds"},
        MalformedCase{"{Wait 4294967296}x", 1, "{Wait N} takes at most 4294967295 milliseconds"},
        MalformedCase{"x{Wait 99999999999999999999999}", 2,
                      "{Wait N} takes at most 4294967295 milliseconds"},
        MalformedCase{"{Wait 4294967295}{Wait 1}x", 18,
                      "the waits before a key add up to more than 4294967295 milliseconds"},
        MalformedCase{"{Wait 0x10}", 1, "{Wait N} takes a whole number of milliseconds"},
        MalformedCase{"{Wait 1.5}", 1, "{Wait N} takes a whole number of milliseconds"},
        MalformedCase{"{Waiting}", 1, "{Wait N} takes a whole number of milliseconds"},
        MalformedCase{"\tx", 1, "character 0x09 is not a printable key"},
        MalformedCase{"{Up\r}", 4, "character 0x0D is not a printable key"},
        MalformedCase{"ok\x7f", 3, "character 0x7F is not a printable key"},
        MalformedCase{"\xc3\xa9", 1, "character 0xC3 is not a printable key"}));

// Line and column both count from 1.
struct PlaceCase {
  std::string script;
  std::size_t line;
  std::size_t column;
};

TEST(MalformedScriptPlace, IsItsLineAndColumn) {
  for (const PlaceCase& c : {PlaceCase{"abcdef{Foo}", 1, 7}, PlaceCase{"a\nb{Foo}", 2, 2},
                             PlaceCase{"{Wait 1}x\r\n\r\n{", 3, 1}, PlaceCase{"ab\n\tc", 2, 1},
                             PlaceCase{"ab\ncd\n{Up\r}", 3, 4}}) {
    const auto parsed = parse_key_script(c.script);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << c.script;
    EXPECT_EQ(std::get<ScriptError>(parsed).line, c.line) << c.script;
    EXPECT_EQ(std::get<ScriptError>(parsed).column, c.column) << c.script;
  }
}

TEST(WaitText, IsTheMarkThatTheParserReads) {
  // The list includes both ends of the range, 0 and the largest 32-bit value.
  for (std::uint32_t wait_ms : {0u, 7u, 1500u, 4294967295u}) {
    const std::string mark = wait_text(wait_ms);
    EXPECT_EQ(mark, "{Wait " + std::to_string(wait_ms) + "}");
    // The mark types nothing by itself and a wait at the end of a script is dropped, so an 'x'
    // follows to carry it.
    EXPECT_EQ(Parsed(mark + "x"), std::vector<ScriptKey>{after(wait_ms, typed('x'))}) << mark;
  }
}

// A recording writes each key as script text; typing that text gives the same key back.
void ExpectRoundTrip(const ScriptKey& key) {
  const std::optional<std::string> text = script_text(key);
  // A fatal assertion leaves only this helper, so the caller's loop still tries the remaining
  // keys. The casts to int print the bytes as numbers instead of characters.
  ASSERT_TRUE(text.has_value()) << int(key.key.character) << "/" << int(key.key.scan_code);
  const auto parsed = parse_key_script(*text);
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptKey>>(parsed)) << *text;
  // The list has to hold exactly one key, so a text that is read back as several single characters
  // fails.
  EXPECT_EQ(std::get<std::vector<ScriptKey>>(parsed), std::vector<ScriptKey>{key}) << *text;
}

TEST(ScriptText, EveryNamedKeyWithEveryModifierRoundTrips) {
  for (const auto& row : testing::kStandardNamedKeys) {
    for (int m = 0; m < machine::kModifierCount; ++m) {
      // The assertions sit in the helper, so the trace is what tells which key and modifier
      // failed.
      SCOPED_TRACE(std::string(testing::kModifierNames[m]) + std::string(row.name));
      ExpectRoundTrip({testing::FromWord(row.codes[m])});
    }
  }
}

TEST(ScriptText, EveryPrintableAltAndCtrlKeyRoundTrips) {
  for (char c = 32; c < 127; ++c) ExpectRoundTrip(typed(c));
  // Capitals are enough here: {Alt+q} and {Alt+Q} type the same key, and script_text writes the
  // capital.
  for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) ExpectRoundTrip(alt(c));
  for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) ExpectRoundTrip(ctrl(c));
  ExpectRoundTrip(kCtrlBreak);
}

TEST(ScriptText, WritesEachKeyAsAPersonWouldTypeIt) {
  const struct {
    ScriptKey key;
    std::string_view text;
  } cases[] = {
      {typed('x'), "x"},
      {typed('X'), "X"},
      {typed(' '), " "},
      {typed('{'), "{{"},
      {typed('}'), "}"},
      {named(NamedKey::Enter), "{Enter}"},
      {named(NamedKey::Esc), "{Esc}"},
      {named(NamedKey::Backspace), "{Backspace}"},
      {named(NamedKey::Tab), "{Tab}"},
      {named(NamedKey::Up), "{Up}"},
      {named(NamedKey::F5, Modifier::Shift), "{Shift+F5}"},
      {named(NamedKey::Tab, Modifier::Shift), "{Shift+Tab}"},
      {named(NamedKey::F1, Modifier::Ctrl), "{Ctrl+F1}"},
      {named(NamedKey::Enter, Modifier::Ctrl), "{Ctrl+Enter}"},
      {named(NamedKey::F4, Modifier::Alt), "{Alt+F4}"},
      {alt('x'), "{Alt+X}"},
      {alt('1'), "{Alt+1}"},
      {ctrl('c'), "{Ctrl+C}"},
      {kCtrlBreak, "{CtrlBreak}"},
  };
  // script_text returns an optional, and an empty one compares unequal to any text, so a key
  // without a text fails here without being dereferenced.
  for (const auto& c : cases) EXPECT_EQ(script_text(c.key), c.text) << c.text;
}

TEST(ScriptText, NothingForACodeNoScriptTypes) {
  // A character beyond ASCII (code page 437's é), a printable character with
  // another key's scan code, a scan code of no key, and an empty code.
  for (const ScriptKey& key : {raw(0x82, 0), raw('a', 0x30), raw(0, 0xFF), raw(0, 0)}) {
    EXPECT_FALSE(script_text(key).has_value())
        << int(key.key.character) << "/" << int(key.key.scan_code);
  }
}

TEST(ScriptText, ARecordedScriptTypesWhatWasRecorded) {
  // After the x, "{{" types a brace and {CtrlBreak} follows. The second '}' after Shift+F5 is a
  // character of its own. This checks that the texts of neighbouring keys can be joined without
  // running together.
  const auto parsed = parse_key_script("1{F1}x{{{CtrlBreak}{Shift+F5}}{Alt+q}{Ctrl+z} q");
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptKey>>(parsed));
  const auto& keys = std::get<std::vector<ScriptKey>>(parsed);
  std::string recorded;
  // value() throws if a key has no text, so none can drop out of the recording unnoticed.
  for (const ScriptKey& key : keys) recorded += script_text(key).value();
  // Only the case of the letters after Alt and Ctrl differs from the script above.
  EXPECT_EQ(recorded, "1{F1}x{{{CtrlBreak}{Shift+F5}}{Alt+Q}{Ctrl+Z} q");
  // The text need not come back letter for letter, but the keys have to.
  EXPECT_EQ(std::get<std::vector<ScriptKey>>(parse_key_script(recorded)), keys);
}

}  // namespace
}  // namespace glimtok::host
