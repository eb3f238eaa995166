// The one UTF-8 decoder of the window host, and the typed text that it reads.

#include "host/sdl/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/sdl/cp437.h"

namespace glimtok::sdl {
namespace {

// Checks UTF-8 decoding at two levels. A table of rows runs through utf8_character, which must
// give the first character and its byte count, or nothing when the bytes are malformed. A second
// test passes whole strings to cp437_from_utf8 and compares the code page bytes that come out, so
// it also shows where reading resumes after a bad byte. The rows share no state and can run in any
// order.
struct DecodeCase {
  std::string name;
  std::string bytes;
  std::optional<char32_t> character;  // nothing: malformed
  // Bytes the first character takes, not the size of the input: "two" holds three bytes, é and an
  // x, and expects 2. Malformed rows leave it 0, and it is not compared for them.
  std::size_t length = 0;
};

class Utf8Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decoding, TakesWellFormedCharactersAndNothingElse) {
  const DecodeCase& c = GetParam();
  const auto read = utf8_character(c.bytes);
  // A fatal check: on a mismatch the test ends here, so past the return below both optionals hold
  // a value and may be dereferenced.
  ASSERT_EQ(read.has_value(), c.character.has_value());
  if (!read) return;
  EXPECT_EQ(read->character, *c.character);
  EXPECT_EQ(read->length, c.length);
}

// The smallest and largest rows sit on the edges of each length: C2 80 carries the bits 2 and 0,
// so 2 * 64 + 0 = 0x80. The name field becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, Utf8Decoding,
    ::testing::Values(DecodeCase{"ascii", "A", U'A', 1},
                      DecodeCase{"nul", std::string(1, '\0'), U'\0', 1},
                      DecodeCase{"two", "\xC3\xA9x", U'\u00E9', 2},
                      DecodeCase{"three", "\xE2\x82\xAC", 0x20AC, 3},
                      DecodeCase{"four", "\xF0\x9F\x98\x80", 0x1F600, 4},
                      DecodeCase{"smallest_two", "\xC2\x80", 0x80, 2},
                      DecodeCase{"smallest_three", "\xE0\xA0\x80", 0x800, 3},
                      DecodeCase{"smallest_four", "\xF0\x90\x80\x80", 0x10000, 4},
                      DecodeCase{"largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
                      DecodeCase{"before_surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
                      DecodeCase{"after_surrogates", "\xEE\x80\x80", 0xE000, 3},
                      DecodeCase{"empty", "", std::nullopt},
                      DecodeCase{"stray_continuation", "\x80", std::nullopt},
                      DecodeCase{"overlong_slash", "\xC0\xAF", std::nullopt},
                      DecodeCase{"overlong_letter", "\xC1\x81", std::nullopt},
                      DecodeCase{"overlong_three", "\xE0\x80\xAF", std::nullopt},
                      DecodeCase{"overlong_four", "\xF0\x80\x80\xAF", std::nullopt},
                      DecodeCase{"overlong_nul", "\xC0\x80", std::nullopt},
                      DecodeCase{"first_surrogate", "\xED\xA0\x80", std::nullopt},
                      DecodeCase{"last_surrogate", "\xED\xBF\xBF", std::nullopt},
                      DecodeCase{"above_unicode", "\xF4\x90\x80\x80", std::nullopt},
                      DecodeCase{"five_bytes_lead", "\xF8\x88\x80\x80\x80", std::nullopt},
                      DecodeCase{"lead_ff", "\xFF", std::nullopt},
                      DecodeCase{"cut_two", "\xC3", std::nullopt},
                      DecodeCase{"cut_three", "\xE2\x82", std::nullopt},
                      DecodeCase{"cut_four", "\xF0\x9F\x98", std::nullopt},
                      DecodeCase{"interrupted", "\xE2(\xAC", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Typed text: a malformed byte types nothing and takes nothing after it along.
TEST(TypedText, DropsMalformedBytesAloneAndKeepsTheCharactersAround) {
  const struct {
    // Some literals are split because a hex escape takes every hex digit after it: "\xC3a" would
    // be one escape, not C3 and then a.
    std::string utf8;
    std::vector<std::uint8_t> codes;
  } cases[] = {
      {"\xC1\x81", {}},          // an overlong 'A' is no 'A'
      {"\xE0\x80\xC1", {}},      // nor is this a character at all
      {"\xED\xA0\x80", {}},      // a surrogate
      {"\xF4\x90\x80\x80", {}},  // beyond Unicode
      {"\xC3"
       "a",
       {'a'}},  // cut short by a letter
      {"a\xE2\x82"
       "b\xC3\xA9",
       {'a', 'b', 0x82}},  // é is 0x82 in the code page
  };
  // In the last row E2 and 82 are dropped but b stays; the 0x82 expected comes from é, not from
  // that stray byte.
  for (const auto& c : cases) EXPECT_EQ(cp437_from_utf8(c.utf8), c.codes) << c.utf8;
}

}  // namespace
}  // namespace glimtok::sdl
