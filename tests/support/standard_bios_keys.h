#pragma once
// The standard PC keyboard's BIOS key codes, written out here from the published
// tables of the BIOS keyboard service (INT 16h on the 101-key keyboard), apart from
// the program's own table, so that the machine, the key scripts and the window's key
// translator are each checked against the same independent record.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/bios_keys.h"
#include "machine/keyboard.h"

namespace glimtok::testing {

// A code as the tables print it: the scan code in the high byte, the character in the low.
constexpr machine::BiosKey FromWord(std::uint16_t word) {
  return {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

struct StandardNamedKey {
  machine::NamedKey key;
  std::string_view name;               // as key scripts write it
  std::array<std::uint16_t, 4> codes;  // alone, with Shift, with Ctrl, with Alt
};

inline constexpr std::array<StandardNamedKey, 27> kStandardNamedKeys = {{
    {machine::NamedKey::Enter, "Enter", {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},
    {machine::NamedKey::Esc, "Esc", {0x011B, 0x011B, 0x011B, 0x0100}},
    {machine::NamedKey::Tab, "Tab", {0x0F09, 0x0F00, 0x9400, 0xA500}},
    {machine::NamedKey::Backspace, "Backspace", {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},
    {machine::NamedKey::Space, "Space", {0x3920, 0x3920, 0x3920, 0x3920}},
    {machine::NamedKey::Up, "Up", {0x4800, 0x4800, 0x8D00, 0x9800}},
    {machine::NamedKey::Down, "Down", {0x5000, 0x5000, 0x9100, 0xA000}},
    {machine::NamedKey::Left, "Left", {0x4B00, 0x4B00, 0x7300, 0x9B00}},
    {machine::NamedKey::Right, "Right", {0x4D00, 0x4D00, 0x7400, 0x9D00}},
    {machine::NamedKey::Home, "Home", {0x4700, 0x4700, 0x7700, 0x9700}},
    {machine::NamedKey::End, "End", {0x4F00, 0x4F00, 0x7500, 0x9F00}},
    {machine::NamedKey::PgUp, "PgUp", {0x4900, 0x4900, 0x8400, 0x9900}},
    {machine::NamedKey::PgDn, "PgDn", {0x5100, 0x5100, 0x7600, 0xA100}},
    {machine::NamedKey::Ins, "Ins", {0x5200, 0x5200, 0x9200, 0xA200}},
    {machine::NamedKey::Del, "Del", {0x5300, 0x5300, 0x9300, 0xA300}},
    {machine::NamedKey::F1, "F1", {0x3B00, 0x5400, 0x5E00, 0x6800}},
    {machine::NamedKey::F2, "F2", {0x3C00, 0x5500, 0x5F00, 0x6900}},
    {machine::NamedKey::F3, "F3", {0x3D00, 0x5600, 0x6000, 0x6A00}},
    {machine::NamedKey::F4, "F4", {0x3E00, 0x5700, 0x6100, 0x6B00}},
    {machine::NamedKey::F5, "F5", {0x3F00, 0x5800, 0x6200, 0x6C00}},
    {machine::NamedKey::F6, "F6", {0x4000, 0x5900, 0x6300, 0x6D00}},
    {machine::NamedKey::F7, "F7", {0x4100, 0x5A00, 0x6400, 0x6E00}},
    {machine::NamedKey::F8, "F8", {0x4200, 0x5B00, 0x6500, 0x6F00}},
    {machine::NamedKey::F9, "F9", {0x4300, 0x5C00, 0x6600, 0x7000}},
    {machine::NamedKey::F10, "F10", {0x4400, 0x5D00, 0x6700, 0x7100}},
    {machine::NamedKey::F11, "F11", {0x8500, 0x8700, 0x8900, 0x8B00}},
    {machine::NamedKey::F12, "F12", {0x8600, 0x8800, 0x8A00, 0x8C00}},
}};

inline constexpr std::array<std::string_view, 4> kModifierNames = {"", "Shift+", "Ctrl+", "Alt+"};

// The keys that type a character on the US layout: scan code, then the character alone
// and with Shift. Together they type every printable ASCII character once.
struct TypingKey {
  std::uint8_t scan_code;
  char alone;
  char shifted;
};

inline constexpr std::array<TypingKey, 48> kTypingKeys = {{
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
}};

// Alt with a digit has a code of its own: Alt+1 is 7800, up to Alt+0, 8100.
inline constexpr std::array<std::uint16_t, 10> kAltDigitCodes = {
    0x8100, 0x7800, 0x7900, 0x7A00, 0x7B00, 0x7C00, 0x7D00, 0x7E00, 0x7F00, 0x8000};

// The code of a named key with a modifier.
constexpr machine::BiosKey StandardCode(machine::NamedKey key, machine::Modifier modifier) {
  for (const StandardNamedKey& row : kStandardNamedKeys) {
    if (row.key == key) return FromWord(row.codes[static_cast<int>(modifier)]);
  }
  return {};
}

// The code of the key that types a printable ASCII character, with its scan code.
constexpr std::optional<machine::BiosKey> StandardTyped(char character) {
  for (const TypingKey& key : kTypingKeys) {
    if (key.alone == character || key.shifted == character) {
      return machine::BiosKey{static_cast<std::uint8_t>(character), key.scan_code};
    }
  }
  return std::nullopt;
}

// Alt with a letter (either case) or a digit: the letter key's scan code alone.
constexpr std::optional<machine::BiosKey> StandardAlt(char letter_or_digit) {
  if (letter_or_digit >= '0' && letter_or_digit <= '9') {
    return FromWord(kAltDigitCodes[letter_or_digit - '0']);
  }
  const auto letter = StandardTyped(letter_or_digit);
  if (!letter || !((letter_or_digit | 0x20) >= 'a' && (letter_or_digit | 0x20) <= 'z')) {
    return std::nullopt;
  }
  return machine::BiosKey{0, letter->scan_code};
}

// Ctrl with a letter (either case): the control character 1 to 26 and the letter's scan code.
constexpr std::optional<machine::BiosKey> StandardCtrl(char letter) {
  const char lower = static_cast<char>(letter | 0x20);
  if (lower < 'a' || lower > 'z') return std::nullopt;
  return machine::BiosKey{static_cast<std::uint8_t>(lower - 'a' + 1),
                          StandardTyped(lower)->scan_code};
}

}  // namespace glimtok::testing
