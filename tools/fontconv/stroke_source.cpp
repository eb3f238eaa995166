/*
 * Parses a line-based format in which a glyph line names a character and its advance, and the
 * lines after it are strokes. The one thing carried from line to line, besides the line number, is
 * a pointer to the glyph being filled. "glyph A 6" followed by "0,0 2,6 4,0" gives A an advance of
 * 6 and one polyline of three points.
 */
#include "fontconv/stroke_source.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

namespace glimtok::fontconv {
namespace {

// The words are views into the line. Carriage return counts as a separator, so files with CRLF
// line ends read the same.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) return words;
    const std::size_t end = line.find_first_of(" \t\r", at);
    words.push_back(line.substr(at, end == std::string_view::npos ? line.size() - at : end - at));
    if (end == std::string_view::npos) return words;
    at = end;
  }
}

// The whole word must be a number: "12a", an empty word and a value too large for int all give
// false.
bool parse_int(std::string_view word, int& value) {
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc{} && end == word.data() + word.size();
}

class SourceError : public std::runtime_error {
 public:
  SourceError(int line_number, const std::string& what)
      : std::runtime_error("line " + std::to_string(line_number) + ": " + what) {}
};

// The space needs a name because blanks separate words. Bytes above '~' are refused whether char
// is signed or not: they compare as negative in one case and as too large in the other.
unsigned char parse_character(std::string_view word, int line_number) {
  if (word == "space") return ' ';
  if (word.size() != 1 || word[0] <= ' ' || word[0] > '~') {
    throw SourceError(line_number, "expected one printable character or 'space'");
  }
  return static_cast<unsigned char>(word[0]);
}

// "3,-2" gives x 3 and y -2. A blank after the comma splits the point into two words, and the
// first then fails for lack of a y.
SourcePoint parse_point(std::string_view word, int line_number) {
  const auto comma = word.find(',');
  SourcePoint point;
  if (comma == std::string_view::npos || !parse_int(word.substr(0, comma), point.x) ||
      !parse_int(word.substr(comma + 1), point.y)) {
    throw SourceError(line_number, "expected a point x,y, found '" + std::string(word) + "'");
  }
  return point;
}

}  // namespace

std::map<unsigned char, SourceGlyph> read_stroke_source(std::string_view text) {
  std::map<unsigned char, SourceGlyph> glyphs;
  // Points into the map, which is sound because a std::map does not move its entries when others
  // are inserted.
  SourceGlyph* current = nullptr;
  int line_number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;

    const auto words = split_words(line);
    // Such lines are skipped after the line number has been counted, so messages match the file.
    if (words.empty() || words[0].front() == '#') continue;
    if (words[0] == "glyph") {
      int advance = 0;
      if (words.size() != 3 || !parse_int(words[2], advance)) {
        throw SourceError(line_number, "expected: glyph CHARACTER ADVANCE");
      }
      const unsigned char character = parse_character(words[1], line_number);
      auto [entry, inserted] = glyphs.try_emplace(character);
      if (!inserted) throw SourceError(line_number, "second glyph for this character");
      current = &entry->second;
      current->advance = advance;
      // Strokes are optional: a glyph line followed directly by another leaves a glyph with just
      // its advance, as a space needs.
      continue;
    }
    if (current == nullptr) throw SourceError(line_number, "stroke before the first glyph");
    Polyline& stroke = current->strokes.emplace_back();
    // words is not empty here, so a stroke holds at least one point.
    for (std::string_view word : words) stroke.push_back(parse_point(word, line_number));
  }
  return glyphs;
}

}  // namespace glimtok::fontconv
