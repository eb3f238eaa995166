/*
 * Compares two video memories and words the difference for a failing assertion. SameScreen settles
 * the mode first and then hands over to SameCells for text or SamePixels for graphics, so content
 * belonging to the mode not shown is never looked at. Both count all the differences but spell out
 * only the first few.
 */
#include "support/screen_compare.h"

#include <sstream>
#include <string_view>

namespace glimtok::testing {
namespace {

// Enough places to see a pattern in a failure without drowning it.
constexpr int kPlacesShown = 8;

const char* ModeName(machine::VideoMode mode) {
  return mode == machine::VideoMode::Text80x25 ? "the text screen" : "graphics";
}

// A cell as 'c'/1F: its character, then its attribute in hex.
std::string CellText(const machine::TextCell& cell) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  // A character outside 32 to 126 is given as its number, so 219 with attribute 07 reads 219/07.
  std::string text = cell.character >= 32 && cell.character < 127
                         ? std::string{'\'', static_cast<char>(cell.character), '\''}
                         : std::to_string(cell.character);
  return text + "/" + kHexDigits[cell.attribute >> 4] + kHexDigits[cell.attribute & 0x0F];
}

::testing::AssertionResult SameCells(const machine::VideoMemory& actual,
                                     const machine::VideoMemory& expected) {
  int differing = 0;
  std::ostringstream where;
  for (int row = 0; row < machine::kTextRows; ++row) {
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const machine::TextCell& is = actual.cell(row, column);
      const machine::TextCell& was = expected.cell(row, column);
      if (is == was) continue;
      // The count goes on after the listing stops, so the message still gives the true total.
      if (++differing <= kPlacesShown) {
        where << " row " << row << " column " << column << " is " << CellText(is) << ", not "
              << CellText(was) << ";";
      }
    }
  }
  // Only the cursor's position is compared, and a difference there fails the screen even when all
  // the cells agree.
  const bool same_cursor =
      actual.cursor.row == expected.cursor.row && actual.cursor.column == expected.cursor.column;
  if (differing == 0 && same_cursor) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  if (differing > 0) failure << differing << " cells differ:" << where.str();
  if (!same_cursor) {
    failure << " the cursor is at row " << actual.cursor.row << " column " << actual.cursor.column
            << ", not row " << expected.cursor.row << " column " << expected.cursor.column;
  }
  return failure;
}

}  // namespace

std::vector<std::pair<int, int>> DifferingPixels(const Pixels& a, const Pixels& b) {
  std::vector<std::pair<int, int>> places;
  for (int y = 0; y < machine::kGraphicsHeight; ++y) {
    for (int x = 0; x < machine::kGraphicsWidth; ++x) {
      // Pixels lie row after row, so a step down adds one full width to the index.
      const int i = y * machine::kGraphicsWidth + x;
      if (a[i] != b[i]) places.emplace_back(x, y);
    }
  }
  return places;
}

::testing::AssertionResult SamePixels(const Pixels& actual, const Pixels& expected) {
  const auto places = DifferingPixels(actual, expected);
  if (places.empty()) return ::testing::AssertionSuccess();
  std::ostringstream where;
  for (std::size_t i = 0; i < places.size() && i < kPlacesShown; ++i) {
    const auto [x, y] = places[i];
    const int at = y * machine::kGraphicsWidth + x;
    where << " (" << x << ", " << y << ") is " << int{actual[at]} << ", not " << int{expected[at]}
          << ";";
  }
  return ::testing::AssertionFailure() << places.size() << " pixels differ:" << where.str();
}

::testing::AssertionResult SameScreen(const machine::VideoMemory& actual,
                                      const machine::VideoMemory& expected) {
  if (actual.mode != expected.mode) {
    return ::testing::AssertionFailure()
           << ModeName(actual.mode) << " is shown, not " << ModeName(expected.mode);
  }
  if (actual.mode == machine::VideoMode::Text80x25) return SameCells(actual, expected);
  return SamePixels(actual.pixels, expected.pixels);
}

std::string TextRow(const machine::VideoMemory& video, int row) {
  std::string text;
  for (int column = 0; column < machine::kTextColumns; ++column) {
    text += static_cast<char>(video.cell(row, column).character);
  }
  // Cuts after the last character that is not a space: in "AB" followed by blanks that is index 1,
  // so two characters stay. On a blank row the search gives npos, and adding 1 wraps it to 0,
  // which leaves an empty string. Only spaces are dropped; a trailing zero character stays.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace glimtok::testing
