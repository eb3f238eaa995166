#include "machine/bios_keys.h"

#include <array>
#include <cctype>
#include <string_view>

namespace glimtok::machine {
namespace {

// Character and scan code of each named key (in the order of NamedKey), alone
// and with Shift, Ctrl, Alt. A zero entry means the BIOS stores nothing for
// that combination.
using KeyRow = std::array<BiosKey, kModifierCount>;

constexpr BiosKey none{0, 0};
constexpr BiosKey scan(std::uint8_t code) {
  return {0, code};
}

constexpr std::array<KeyRow, kNamedKeyCount> kKeys = {{
    {{{13, 0x1C}, {13, 0x1C}, {10, 0x1C}, scan(0x1C)}},  // Enter (0xA6 is the keypad's Alt+Enter)
    {{{27, 0x01}, {27, 0x01}, {27, 0x01}, scan(0x01)}},  // Esc
    {{{9, 0x0F}, scan(0x0F), scan(0x94), scan(0xA5)}},   // Tab
    {{{8, 0x0E}, {8, 0x0E}, {127, 0x0E}, scan(0x0E)}},   // Backspace
    {{{32, 0x39}, {32, 0x39}, {32, 0x39}, {32, 0x39}}},  // Space
    {{scan(0x48), scan(0x48), scan(0x8D), scan(0x98)}},  // Up
    {{scan(0x50), scan(0x50), scan(0x91), scan(0xA0)}},  // Down
    {{scan(0x4B), scan(0x4B), scan(0x73), scan(0x9B)}},  // Left
    {{scan(0x4D), scan(0x4D), scan(0x74), scan(0x9D)}},  // Right
    {{scan(0x47), scan(0x47), scan(0x77), scan(0x97)}},  // Home
    {{scan(0x4F), scan(0x4F), scan(0x75), scan(0x9F)}},  // End
    {{scan(0x49), scan(0x49), scan(0x84), scan(0x99)}},  // PgUp
    {{scan(0x51), scan(0x51), scan(0x76), scan(0xA1)}},  // PgDn
    {{scan(0x52), scan(0x52), scan(0x92), scan(0xA2)}},  // Ins
    {{scan(0x53), scan(0x53), scan(0x93), scan(0xA3)}},  // Del
    {{scan(0x3B), scan(0x54), scan(0x5E), scan(0x68)}},  // F1
    {{scan(0x3C), scan(0x55), scan(0x5F), scan(0x69)}},  // F2
    {{scan(0x3D), scan(0x56), scan(0x60), scan(0x6A)}},  // F3
    {{scan(0x3E), scan(0x57), scan(0x61), scan(0x6B)}},  // F4
    {{scan(0x3F), scan(0x58), scan(0x62), scan(0x6C)}},  // F5
    {{scan(0x40), scan(0x59), scan(0x63), scan(0x6D)}},  // F6
    {{scan(0x41), scan(0x5A), scan(0x64), scan(0x6E)}},  // F7
    {{scan(0x42), scan(0x5B), scan(0x65), scan(0x6F)}},  // F8
    {{scan(0x43), scan(0x5C), scan(0x66), scan(0x70)}},  // F9
    {{scan(0x44), scan(0x5D), scan(0x67), scan(0x71)}},  // F10
    {{scan(0x85), scan(0x87), scan(0x89), scan(0x8B)}},  // F11
    {{scan(0x86), scan(0x88), scan(0x8A), scan(0x8C)}},  // F12
}};

// Scan codes of the letter keys A to Z and the digit keys 0 to 9.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr std::array<std::uint8_t, 10> kDigitScan = {0x0B, 0x02, 0x03, 0x04, 0x05,
                                                     0x06, 0x07, 0x08, 0x09, 0x0A};
// Alt+0 to Alt+9 have codes of their own above the function keys.
constexpr std::array<std::uint8_t, 10> kAltDigitScan = {0x81, 0x78, 0x79, 0x7A, 0x7B,
                                                        0x7C, 0x7D, 0x7E, 0x7F, 0x80};

// Scan codes of the other printable characters' keys, from 32 (space) to 126.
constexpr std::string_view kPunctuation = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
constexpr std::array<std::uint8_t, 33> kPunctuationScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09,
    0x0D, 0x33, 0x0C, 0x34, 0x35, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29, 0x1A, 0x2B, 0x1B, 0x29};

}  // namespace

std::optional<BiosKey> bios_key(NamedKey key, Modifier modifier) {
  BiosKey code = kKeys[static_cast<int>(key)][static_cast<int>(modifier)];
  if (code == none) return std::nullopt;
  return code;
}

BiosKey character_key(std::uint8_t character) {
  if (std::isalpha(character)) {
    return {character, kLetterScan[std::toupper(character) - 'A']};
  }
  if (std::isdigit(character)) return {character, kDigitScan[character - '0']};
  if (auto at = kPunctuation.find(static_cast<char>(character)); at != std::string_view::npos) {
    return {character, kPunctuationScan[at]};
  }
  return {character, 0};
}

std::optional<BiosKey> alt_key(char letter_or_digit) {
  auto c = static_cast<unsigned char>(letter_or_digit);
  if (std::isalpha(c)) return scan(kLetterScan[std::toupper(c) - 'A']);
  if (std::isdigit(c)) return scan(kAltDigitScan[c - '0']);
  return std::nullopt;
}

std::optional<BiosKey> ctrl_key(char letter) {
  auto c = static_cast<unsigned char>(letter);
  if (!std::isalpha(c)) return std::nullopt;
  int index = std::toupper(c) - 'A';
  return BiosKey{static_cast<std::uint8_t>(index + 1), kLetterScan[index]};
}

}  // namespace glimtok::machine
