#include "machine/bios_keys.h"

#include <gtest/gtest.h>

namespace glimtok::machine {
namespace {

struct NamedCase {
  NamedKey key;
  Modifier modifier;
  BiosKey expected;
};

// The standard PC keyboard's codes, as the BIOS stores them.
const NamedCase kNamedCases[] = {
    {NamedKey::Enter, Modifier::None, {13, 0x1C}},    {NamedKey::Esc, Modifier::None, {27, 0x01}},
    {NamedKey::Tab, Modifier::None, {9, 0x0F}},       {NamedKey::Tab, Modifier::Shift, {0, 0x0F}},
    {NamedKey::Backspace, Modifier::None, {8, 0x0E}}, {NamedKey::Space, Modifier::None, {32, 0x39}},
    {NamedKey::Up, Modifier::None, {0, 72}},          {NamedKey::Down, Modifier::None, {0, 80}},
    {NamedKey::Left, Modifier::None, {0, 75}},        {NamedKey::Right, Modifier::None, {0, 77}},
    {NamedKey::Home, Modifier::None, {0, 71}},        {NamedKey::End, Modifier::None, {0, 79}},
    {NamedKey::PgUp, Modifier::None, {0, 73}},        {NamedKey::PgDn, Modifier::None, {0, 81}},
    {NamedKey::Ins, Modifier::None, {0, 82}},         {NamedKey::Del, Modifier::None, {0, 83}},
    {NamedKey::Left, Modifier::Ctrl, {0, 115}},       {NamedKey::F1, Modifier::None, {0, 59}},
    {NamedKey::F10, Modifier::None, {0, 68}},         {NamedKey::F11, Modifier::None, {0, 133}},
    {NamedKey::F12, Modifier::None, {0, 134}},        {NamedKey::F1, Modifier::Shift, {0, 84}},
    {NamedKey::F5, Modifier::Shift, {0, 88}},         {NamedKey::F1, Modifier::Ctrl, {0, 94}},
    {NamedKey::F1, Modifier::Alt, {0, 104}},          {NamedKey::F12, Modifier::Alt, {0, 140}},
};

TEST(BiosKeys, NamedKeysGiveTheStandardCodes) {
  for (const auto& c : kNamedCases) {
    SCOPED_TRACE("key " + std::to_string(static_cast<int>(c.key)) + " with modifier " +
                 std::to_string(static_cast<int>(c.modifier)));
    auto code = bios_key(c.key, c.modifier);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->character, c.expected.character);
    EXPECT_EQ(code->scan_code, c.expected.scan_code);
  }
}

TEST(BiosKeys, AltAndCtrlCombinations) {
  const struct {
    std::optional<BiosKey> actual;
    BiosKey expected;
  } cases[] = {
      {alt_key('1'), {0, 120}},  {alt_key('0'), {0, 129}}, {alt_key('9'), {0, 128}},
      {alt_key('N'), {0, 49}},   {alt_key('m'), {0, 50}},  {alt_key('X'), {0, 45}},
      {alt_key('Q'), {0, 16}},   {ctrl_key('A'), {1, 30}}, {ctrl_key('c'), {3, 46}},
      {ctrl_key('Z'), {26, 44}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.actual.has_value());
    EXPECT_EQ(*c.actual, c.expected);
  }
  EXPECT_FALSE(alt_key('-').has_value());
  EXPECT_FALSE(ctrl_key('1').has_value());
}

TEST(BiosKeys, TypedCharactersCarryTheirKeysScanCode) {
  EXPECT_EQ(character_key('a'), (BiosKey{'a', 0x1E}));
  EXPECT_EQ(character_key('A'), (BiosKey{'A', 0x1E}));
  EXPECT_EQ(character_key('x'), (BiosKey{'x', 0x2D}));
  EXPECT_EQ(character_key('1'), (BiosKey{'1', 0x02}));
  EXPECT_EQ(character_key('0'), (BiosKey{'0', 0x0B}));
  EXPECT_EQ(character_key(' '), (BiosKey{' ', 0x39}));
  EXPECT_EQ(character_key('{'), (BiosKey{'{', 0x1A}));
  EXPECT_EQ(character_key('~'), (BiosKey{'~', 0x29}));
  for (int c = 32; c < 127; ++c) {
    EXPECT_NE(character_key(static_cast<std::uint8_t>(c)).scan_code, 0) << c;
  }
}

TEST(KeyBuffer, HoldsFifteenKeysInOrder) {
  KeyBuffer buffer;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.push({static_cast<std::uint8_t>(i), 0}));
  EXPECT_FALSE(buffer.push({99, 0}));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(buffer.pop()->character, i);
  EXPECT_FALSE(buffer.pop().has_value());
  // Wrapping around the ring keeps the order.
  for (int round = 0; round < 40; ++round) {
    buffer.push({static_cast<std::uint8_t>(round), 0});
    buffer.push({static_cast<std::uint8_t>(round + 100), 0});
    EXPECT_EQ(buffer.pop()->character, round);
    EXPECT_EQ(buffer.pop()->character, round + 100);
  }
}

}  // namespace
}  // namespace glimtok::machine
