/*
 * Walks the text screen row by row and writes each cell out as text, one function taking the
 * characters and the other the attribute bytes.
 */
#include "host/files/text_dump.h"

#include <string_view>

namespace glimtok::files {

std::string text_dump(const machine::VideoMemory& video) {
  std::string text;
  // The extra column is the line end.
  text.reserve(std::size_t{machine::kTextColumns + 1} * machine::kTextRows);
  for (int row = 0; row < machine::kTextRows; ++row) {
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const std::uint8_t c = video.cell(row, column).character;
      text += (c >= 32 && c <= 126) ? static_cast<char>(c) : ' ';
    }
    text += '\n';
  }
  return text;
}

std::string attribute_dump(const machine::VideoMemory& video) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string text;
  // Three characters a cell: two digits, then a blank or, after the last cell, the line end.
  text.reserve(std::size_t{machine::kTextColumns} * 3 * machine::kTextRows);
  for (int row = 0; row < machine::kTextRows; ++row) {
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const std::uint8_t attribute = video.cell(row, column).attribute;
      if (column > 0) text += ' ';
      // The high half comes first: 0x1F gives "1F".
      text += kHex[attribute >> 4];
      text += kHex[attribute & 0x0F];
    }
    text += '\n';
  }
  return text;
}

}  // namespace glimtok::files
