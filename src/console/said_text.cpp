/*
 * Turns texts with their places on the screen into words in reading order. reading_lines does the
 * grouping that in_reading_order, said_lines and, through the latter, said_sentence build on.
 * said_changes compares two sets of texts, and text_screen_rows makes such texts from the cells of
 * the text screen. The functions keep no state between calls.
 */
#include "console/said_text.h"

#include <algorithm>
#include <tuple>

namespace glimtok::console {
namespace {

constexpr int kCellPixels = 8;

// A zero byte in a cell looks like a space, so it counts as one.
bool blank(char c) {
  return c == ' ' || c == '\0';
}

// Removes from texts the first equal to each of others, and gives what is left.
std::vector<SaidText> without(std::vector<SaidText> texts, const std::vector<SaidText>& others) {
  // One entry removes at most one match, so duplicates are counted: two equal texts less one
  // leaves one.
  for (const SaidText& other : others) {
    auto found = std::find(texts.begin(), texts.end(), other);
    if (found != texts.end()) texts.erase(found);
  }
  return texts;
}

}  // namespace

// Trims blanks at both ends and puts '?' for bytes outside printable ASCII. Inside the text one
// byte gives one character, which text_screen_rows needs to work out the width.
std::string said_words(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  // base() points one past the last character that is not blank. In a text of blanks first is the
  // end and last the beginning, hence the test with >=.
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  std::string words;
  if (first >= last) return words;
  words.reserve(static_cast<std::size_t>(last - first));
  for (auto it = first; it != last; ++it) {
    const auto c = static_cast<unsigned char>(*it);
    words.push_back(c == 0 ? ' ' : c >= 32 && c <= 126 ? static_cast<char>(c) : '?');
  }
  return words;
}

// The highest text of a line sets its bottom, and later ones do not extend it. With height 8 and
// tops 10, 14 and 18, the second joins the first and the third starts a new line.
std::vector<std::vector<SaidText>> reading_lines(std::vector<SaidText> texts) {
  std::stable_sort(texts.begin(), texts.end(), [](const SaidText& a, const SaidText& b) {
    return std::tie(a.top, a.left) < std::tie(b.top, b.left);
  });
  std::vector<std::vector<SaidText>> lines;
  int line_bottom = 0;
  for (SaidText& text : texts) {
    if (lines.empty() || text.top >= line_bottom) {
      lines.emplace_back();
      // A height of 0 counts as 1, or texts with the same top would fall into separate lines.
      line_bottom = text.top + std::max(text.height, 1);
    }
    lines.back().push_back(std::move(text));
  }
  // The first sort put tops before lefts, so a text slightly lower but further left still has to
  // move forward.
  for (auto& line : lines) {
    std::stable_sort(line.begin(), line.end(),
                     [](const SaidText& a, const SaidText& b) { return a.left < b.left; });
  }
  return lines;
}

std::vector<SaidText> in_reading_order(std::vector<SaidText> texts) {
  std::vector<SaidText> ordered;
  ordered.reserve(texts.size());
  for (auto& line : reading_lines(std::move(texts))) {
    for (auto& text : line) ordered.push_back(std::move(text));
  }
  return ordered;
}

std::vector<std::string> said_lines(const std::vector<SaidText>& texts) {
  std::vector<std::string> lines;
  for (const auto& line : reading_lines(texts)) {
    std::string joined;
    for (const SaidText& text : line) {
      if (!joined.empty()) joined += ' ';
      joined += text.words;
    }
    lines.push_back(std::move(joined));
  }
  return lines;
}

std::string said_sentence(const std::vector<SaidText>& texts) {
  std::string sentence;
  for (const std::string& line : said_lines(texts)) {
    if (!sentence.empty()) sentence += ' ';
    sentence += line;
  }
  return sentence;
}

SaidChanges said_changes(const std::vector<SaidText>& before, const std::vector<SaidText>& after) {
  // First what only the later set has, then what only the earlier one had.
  return {in_reading_order(without(after, before)), in_reading_order(without(before, after))};
}

std::vector<SaidText> text_screen_rows(const machine::TextCells& cells) {
  std::vector<SaidText> rows;
  for (int row = 0; row < machine::kTextRows; ++row) {
    std::string text(machine::kTextColumns, ' ');
    int first = machine::kTextColumns;
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const char c = static_cast<char>(cells[row * machine::kTextColumns + column].character);
      text[static_cast<std::size_t>(column)] = c;
      if (!blank(c) && first == machine::kTextColumns) first = column;
    }
    std::string words = said_words(text);
    // This must come before first is used: in a blank row it is still kTextColumns, an index
    // beyond the row.
    if (words.empty()) continue;
    const int width = static_cast<int>(words.size()) * kCellPixels;
    // The first visible character gives the colour of the whole row. "HI" at row 2, column 10
    // becomes left 80, top 16, width 16.
    const int color = cells[row * machine::kTextColumns + first].attribute & 0x0F;
    rows.push_back({std::move(words), first * kCellPixels, row * kCellPixels, width, kCellPixels, 0,
                    1, color});
  }
  return rows;
}

}  // namespace glimtok::console
