#include "words/said_text.h"

#include <algorithm>

namespace glimtok::words {
namespace {

constexpr int kCellPixels = 8;

bool blank(char c) {
  return c == ' ' || c == '\0';
}

// Removes from texts the first equal to each of others, and gives what is left.
std::vector<SaidText> without(std::vector<SaidText> texts, const std::vector<SaidText>& others) {
  for (const SaidText& other : others) {
    auto found = std::find(texts.begin(), texts.end(), other);
    if (found != texts.end()) texts.erase(found);
  }
  return texts;
}

}  // namespace

std::string said_words(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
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

namespace {

// An insertion sort, which keeps equals in their order: a screen holds a few dozen texts, and
// a general sort would cost the page more code than this whole file.
template <typename Before>
void sort_few(std::vector<SaidText>::iterator first, std::vector<SaidText>::iterator last,
              Before before) {
  for (auto next = first; next != last; ++next) {
    for (auto at = next; at != first && before(*at, *(at - 1)); --at) std::iter_swap(at, at - 1);
  }
}

// Puts the texts in reading order and gives where each line begins.
std::vector<std::size_t> order_for_reading(std::vector<SaidText>& texts) {
  sort_few(texts.begin(), texts.end(), [](const SaidText& a, const SaidText& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  std::vector<std::size_t> starts;
  int line_bottom = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!starts.empty() && texts[i].top < line_bottom) continue;
    starts.push_back(i);
    line_bottom = texts[i].top + std::max(texts[i].height, 1);
  }
  for (std::size_t line = 0; line < starts.size(); ++line) {
    const std::size_t end = line + 1 < starts.size() ? starts[line + 1] : texts.size();
    sort_few(texts.begin() + static_cast<std::ptrdiff_t>(starts[line]),
             texts.begin() + static_cast<std::ptrdiff_t>(end),
             [](const SaidText& a, const SaidText& b) { return a.left < b.left; });
  }
  return starts;
}

}  // namespace

std::vector<SaidText> in_reading_order(std::vector<SaidText> texts) {
  order_for_reading(texts);
  return texts;
}

std::vector<std::string> said_lines(const std::vector<SaidText>& texts) {
  std::vector<SaidText> ordered = texts;
  const std::vector<std::size_t> starts = order_for_reading(ordered);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (std::find(starts.begin(), starts.end(), i) != starts.end()) {
      lines.emplace_back();
    } else {
      lines.back() += ' ';
    }
    lines.back() += ordered[i].words;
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
    if (words.empty()) continue;
    const int width = static_cast<int>(words.size()) * kCellPixels;
    const int color = cells[row * machine::kTextColumns + first].attribute & 0x0F;
    rows.push_back({std::move(words), first * kCellPixels, row * kCellPixels, width, kCellPixels, 0,
                    1, color});
  }
  return rows;
}

}  // namespace glimtok::words
