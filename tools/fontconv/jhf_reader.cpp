/*
 * Cuts the text into lines, then walks them by index so that a glyph can take in the lines it was
 * wrapped onto. The count in a glyph's header fixes how many characters of coordinate pairs must
 * be gathered, and a run of exactly that length is decoded into pen strokes. The line views point
 * into the caller's text; the pairs are copied into a string because wrapped lines have to be
 * joined.
 */
#include "fontconv/jhf_reader.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace glimtok::fontconv {
namespace {

constexpr std::size_t kNumberWidth = 5;
constexpr std::size_t kCountWidth = 3;
constexpr char kOrigin = 'R';

// Blanks stay, because a blank can be the first half of a pen-lift pair.
std::string_view trim_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

// from_chars does not skip blanks, so the padding goes first: "  9" gives 9. The rest of the field
// must be digits, so "12 " is refused.
int parse_count(std::string_view field, int line_number) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  int count = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), count);
  if (error != std::errc{} || end != field.data() + field.size() || count < 1) {
    throw std::runtime_error("line " + std::to_string(line_number) + ": bad vertex count");
  }
  return count;
}

// A coordinate is its letter's distance from 'R', and the pair " R" lifts the pen. "JZRFRT RMMWM"
// drops the bounds JZ and gives two strokes: (0,-12) to (0,2), then (-5,-5) to (5,-5).
SourceGlyph decode(std::string_view pairs) {
  // The first pair holds Hershey's left and right bounds, which we do not keep.
  SourceGlyph glyph;
  // Starting with the pen up makes the first point open a stroke, so back() never meets an empty
  // list.
  bool pen_up = true;
  for (std::size_t at = 2; at + 1 < pairs.size(); at += 2) {
    if (pairs[at] == ' ' && pairs[at + 1] == kOrigin) {
      pen_up = true;
      continue;
    }
    if (pen_up) glyph.strokes.emplace_back();
    glyph.strokes.back().push_back({pairs[at] - kOrigin, pairs[at + 1] - kOrigin});
    pen_up = false;
  }
  return glyph;
}

}  // namespace

std::vector<SourceGlyph> read_jhf(std::string_view text) {
  std::vector<SourceGlyph> glyphs;
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(trim_line_end(text.substr(0, end)));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }

  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = lines[index];
    const int line_number = static_cast<int>(index) + 1;
    if (line.empty()) continue;
    if (line.size() < kNumberWidth + kCountWidth) {
      throw std::runtime_error("line " + std::to_string(line_number) + ": glyph header too short");
    }
    const int count = parse_count(line.substr(kNumberWidth, kCountWidth), line_number);
    // The count includes the bounds pair and the pen lifts: 6 vertices want 12 characters.
    const std::size_t wanted = static_cast<std::size_t>(count) * 2;
    std::string pairs(line.substr(kNumberWidth + kCountWidth));
    // A long glyph may be wrapped onto further lines; a line that would overshoot
    // its count is the next glyph.
    while (pairs.size() < wanted && index + 1 < lines.size() &&
           pairs.size() + lines[index + 1].size() <= wanted) {
      pairs += lines[++index];
    }
    // Surplus characters are dropped if they are all blanks; other surplus fails the length check
    // below.
    if (pairs.size() > wanted && pairs.find_first_not_of(' ', wanted) == std::string::npos) {
      pairs.resize(wanted);
    }
    if (pairs.size() != wanted) {
      throw std::runtime_error("line " + std::to_string(line_number) + ": glyph has " +
                               std::to_string(pairs.size() / 2) + " vertices, its count says " +
                               std::to_string(count));
    }
    glyphs.push_back(decode(pairs));
  }
  return glyphs;
}

}  // namespace glimtok::fontconv
