#include "session/pointer_targets.h"

#include <cctype>
#include <string_view>

namespace glimtok::session {
namespace {

// A circle's letter stands with its cell's corner 6 left of and 7 above the
// circle's centre; the circle (radius 15, drawn 12 tall on the screen's tall
// pixels) covers 31x25 pixels.
constexpr int kLetterToCentreX = 6;
constexpr int kLetterToCentreY = 7;
constexpr int kCircleRadiusX = 15;
constexpr int kCircleRadiusY = 12;

char small(char letter) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

// Where the first "<k>" at or after `from` stands in the words: the index of its '<'.
std::size_t bracketed_key(std::string_view words, std::size_t from) {
  for (std::size_t open = words.find('<', from); open != std::string_view::npos;
       open = words.find('<', open + 1)) {
    if (open + 2 < words.size() && words[open + 2] == '>' && words[open + 1] != ' ') return open;
  }
  return std::string_view::npos;
}

// Characters from a '<' to the end of its "<k>".
constexpr std::size_t kBracketed = 3;

}  // namespace

PictureSize picture_size(machine::VideoMode mode) {
  // A text-screen cell is 8x8 pixels.
  constexpr int kCellPixels = 8;
  if (mode == machine::VideoMode::Graphics320) {
    return {machine::kGraphicsWidth, machine::kGraphicsHeight};
  }
  return {machine::kTextColumns * kCellPixels, machine::kTextRows * kCellPixels};
}

bool PointerTarget::holds(double x, double y) const {
  if (x < left || y < top || x >= left + width || y >= top + height) return false;
  if (!round) return true;
  const double dx = (x - (left + width / 2.0)) / (width / 2.0);
  const double dy = (y - (top + height / 2.0)) / (height / 2.0);
  return dx * dx + dy * dy <= 1.0;
}

PointerTargets pointer_targets(std::span<const words::SaidText> texts_on_show) {
  PointerTargets targets;
  for (const words::SaidText& text : texts_on_show) {
    const std::string_view words = text.words;
    if (words.size() == 1 && std::isalpha(static_cast<unsigned char>(words[0])) != 0) {
      const int centre_x = text.left + kLetterToCentreX;
      const int centre_y = text.top + kLetterToCentreY;
      targets.add({small(words[0]), centre_x - kCircleRadiusX, centre_y - kCircleRadiusY,
                   2 * kCircleRadiusX + 1, 2 * kCircleRadiusY + 1, true});
      continue;
    }
    // A line that names several keys ("Press <P> for the Poem or <X> to go Back")
    // is shared between them: each has the part from midway after the key before
    // to midway before the next, by the characters' places (near enough in any font).
    if (words.empty()) continue;
    const double per_character =
        static_cast<double>(text.width) / static_cast<double>(words.size());
    double from = 0;
    for (std::size_t at = bracketed_key(words, 0); at != std::string_view::npos;) {
      const std::size_t next = bracketed_key(words, at + kBracketed);
      const double to = next == std::string_view::npos
                            ? static_cast<double>(words.size())
                            : static_cast<double>(at + kBracketed + next) / 2.0;
      const int left = text.left + static_cast<int>(from * per_character);
      const int right = text.left + static_cast<int>(to * per_character);
      targets.add({small(words[at + 1]), left, text.top, right - left, text.height, false});
      from = to;
      at = next;
    }
  }
  return targets;
}

std::optional<char> key_at(std::span<const PointerTarget> targets, double x, double y) {
  for (const PointerTarget& target : targets) {
    if (target.holds(x, y)) return target.key;
  }
  return std::nullopt;
}

}  // namespace glimtok::session
