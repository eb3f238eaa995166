// Key scripts kept compactly: the same keys and waits as the script parsed
// whole, in no more bytes than the script's text.

#include "host/keys/compact_key_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "host/keys/key_script.h"

namespace glimtok::host {
namespace {

// Checks that the compact form of a key script gives back the keys and waits that the plain parser
// yields, in no more bytes than the script's text. The parameterised test parses each script both
// ways, compares the expanded keys and then walks a reader to the end. The other tests build the
// form straight from keys, and hand malformed scripts to both parsers to compare the errors.
class CompactScript : public ::testing::TestWithParam<std::string> {};

TEST_P(CompactScript, HoldsTheKeysAndWaitsOfTheScriptInNoMoreBytesThanItsText) {
  const std::string& script = GetParam();
  const auto whole = parse_key_script(script);
  const auto compact = parse_compact_key_script(script);
  // Both checks are fatal, because std::get throws on the other alternative.
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptKey>>(whole)) << script;
  ASSERT_TRUE(std::holds_alternative<CompactKeyScript>(compact)) << script;
  const CompactKeyScript& keys = std::get<CompactKeyScript>(compact);
  EXPECT_EQ(keys.keys(), std::get<std::vector<ScriptKey>>(whole));
  // For the empty script the bound is 0, so not even a header or end mark may be stored.
  EXPECT_LE(keys.size_in_bytes(), script.size());
  // Read one at a time, to the end and no further.
  CompactKeyScript::Reader reader = keys.reader();
  std::size_t read = 0;
  while (reader.next()) ++read;
  EXPECT_EQ(read, std::get<std::vector<ScriptKey>>(whole).size());
  EXPECT_TRUE(reader.done());
  // Asking again after the end still gives nothing.
  EXPECT_FALSE(reader.next());
}

// The waits 127 and 128 lie on either side of 2^7, and 16384 is 2^14. 4294967295 is the largest
// 32-bit value, and two waits of 2000000000 add up to 4000000000, which still fits.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CompactScript,
    ::testing::Values("", "1adi", "{{}", "{Space} ~", "{Up}{Shift+F5}{Ctrl+F12}{Alt+F1}{Del}",
                      "{Alt+q}{Alt+0}{Ctrl+z}{Esc}{Enter}{Tab}{Backspace}", "{CtrlBreak}x",
                      "{Wait 1}a\n{Wait 127}b\n{Wait 128}c\n{Wait 16384}{Up}\n",
                      "{Wait 4294967295}q", "{Wait 2000000000}{Wait 2000000000}{CtrlBreak}",
                      "{Wait 0}1\r\n{Wait 7}", "{Wait 9}{Wait 0}{Wait 1}x"),
    [](const auto& info) { return "Script" + std::to_string(info.index); });

TEST(CompactKeyScript, KeepsKeysThatNoScriptTypesAndTheirWaits) {
  // No bound on the size is checked here, as these keys have no script text to measure against.
  const std::vector<ScriptKey> keys = {
      {{0x82, 0}, false, 5},    // a character beyond ASCII
      {{'a', 0x30}, false, 0},  // 'a' with the scan code of B
      {{0, 0xFF}, false, std::numeric_limits<std::uint32_t>::max()},
      {{0, 0}, false, 128},
      {{}, true, 300},
      {{' ', 0x39}, false, 0},
  };
  const CompactKeyScript compact(keys);
  EXPECT_EQ(compact.keys(), keys);
  EXPECT_TRUE(CompactKeyScript().empty());
  EXPECT_FALSE(CompactKeyScript().reader().next());
}

TEST(CompactKeyScript, RefusesAMalformedScriptAsTheWholeParseDoes) {
  for (const std::string script : {"ab{Nope}", "x\ty", "{Wait -1}a", "12{Up", "{}"}) {
    const auto whole = parse_key_script(script);
    const auto compact = parse_compact_key_script(script);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(whole)) << script;
    ASSERT_TRUE(std::holds_alternative<ScriptError>(compact)) << script;
    // Text and position both have to agree, so a caller can switch parsers without its error
    // messages changing.
    EXPECT_EQ(error_text(std::get<ScriptError>(compact)), error_text(std::get<ScriptError>(whole)))
        << script;
    EXPECT_EQ(std::get<ScriptError>(compact).position, std::get<ScriptError>(whole).position);
  }
}

}  // namespace
}  // namespace glimtok::host
