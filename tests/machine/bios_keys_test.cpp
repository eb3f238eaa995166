/*
 * Checks the translation of keys to BIOS codes against the standard tables of the support header,
 * and the key buffer by filling, emptying and wrapping it. Expected and actual keys both pass
 * through Shown, so they are compared as text and a failure can be read. The buffer test keeps one
 * buffer throughout, so its wrapping rounds start from an emptied one.
 */
#include "machine/bios_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "support/standard_bios_keys.h"

namespace glimtok::machine {
namespace {

using testing::FromWord;
using testing::kStandardNamedKeys;
using testing::StandardAlt;
using testing::StandardCtrl;
using testing::StandardTyped;

// Character 65 with scan code 30 gives "65/30". A key without a code gives "none", which stays
// distinct from "0/0".
std::string Shown(std::optional<BiosKey> key) {
  if (!key) return "none";
  return std::to_string(key->character) + "/" + std::to_string(key->scan_code);
}

TEST(BiosKeys, EveryNamedKeyWithEveryModifierGivesTheStandardCode) {
  std::array<int, kNamedKeyCount> rows{};
  for (const auto& row : kStandardNamedKeys) {
    ++rows[static_cast<int>(row.key)];
    for (int m = 0; m < kModifierCount; ++m) {
      const auto modifier = static_cast<Modifier>(m);
      const std::optional<BiosKey> expected = FromWord(row.codes[m]);
      EXPECT_EQ(Shown(bios_key(row.key, modifier)), Shown(expected))
          << testing::kModifierNames[m] << row.name;
    }
  }
  // Exactly one row for each key: a named key added without a row in the standard table fails
  // here, and so does a row entered twice.
  for (int k = 0; k < kNamedKeyCount; ++k) EXPECT_EQ(rows[k], 1) << "named key " << k;
}

TEST(BiosKeys, EveryPrintableCharacterCarriesItsKeysScanCode) {
  for (int c = 32; c < 127; ++c) {
    const auto expected = StandardTyped(static_cast<char>(c));
    ASSERT_TRUE(expected.has_value()) << "no key types " << c;
    EXPECT_EQ(Shown(character_key(static_cast<std::uint8_t>(c))), Shown(expected))
        << static_cast<char>(c);
  }
  // No key of the US layout types these: the character comes alone.
  for (int c : {0, 10, 127, 0x82, 0xE1}) {
    EXPECT_EQ(Shown(character_key(static_cast<std::uint8_t>(c))),
              Shown(BiosKey{static_cast<std::uint8_t>(c), 0}));
  }
}

TEST(BiosKeys, AltAndCtrlCombinationsGiveTheStandardCodes) {
  for (int c = 32; c < 127; ++c) {
    const char key = static_cast<char>(c);
    EXPECT_EQ(Shown(alt_key(key)), Shown(StandardAlt(key))) << "Alt+" << key;
    EXPECT_EQ(Shown(ctrl_key(key)), Shown(StandardCtrl(key))) << "Ctrl+" << key;
  }
}

TEST(KeyBuffer, HoldsFifteenKeysInOrder) {
  KeyBuffer buffer;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.push({static_cast<std::uint8_t>(i), 0}));
  // The sixteenth key is refused and must not push out an older one, as the pops below still
  // expect 0 to 14.
  EXPECT_FALSE(buffer.push({99, 0}));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(buffer.pop()->character, i);
  EXPECT_FALSE(buffer.pop().has_value());
  // Wrapping around the ring keeps the order.
  for (int round = 0; round < 40; ++round) {
    // Eighty keys pass through in all, two at a time, and the offset of 100 tells the second of a
    // pair from the first.
    buffer.push({static_cast<std::uint8_t>(round), 0});
    buffer.push({static_cast<std::uint8_t>(round + 100), 0});
    EXPECT_EQ(buffer.pop()->character, round);
    EXPECT_EQ(buffer.pop()->character, round + 100);
  }
}

}  // namespace
}  // namespace glimtok::machine
