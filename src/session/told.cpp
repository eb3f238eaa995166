/*
 * Puts into words what changed between two looks at the screen: a move in a match, circles shaded
 * or cleared in practice, or else the texts that appeared. MovesTold keeps the texts it last told
 * about, and told() compares them with the present ones. No value from told() means a move is
 * still being drawn, so the kept texts stay and the next comparison spans the whole move. An empty
 * sentence means there is nothing to say, yet the new texts are kept.
 */
#include "session/told.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "session/opponent.h"
#include "words/words_of.h"

namespace glimtok::session {
namespace {

constexpr std::string_view kPracticeTitle = "Dumb Mode";
constexpr std::array<const char*, 2> kSeatNames = {"Player One", "Player Two"};

// The seat's value is the index, so the names must stand in the order of the enum's values.
const char* seat_name(Seat seat) {
  return kSeatNames[static_cast<std::size_t>(seat)];
}

bool is_circle(const words::SaidText& text) {
  return text.words.size() == 1 && text.words[0] >= 'A' && text.words[0] <= 'O';
}

bool on_show(const std::vector<words::SaidText>& texts, std::string_view words) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const words::SaidText& text) { return text.words == words; });
}

// Which circles' letters are among the texts, A to O.
using Circles = std::array<bool, 15>;
Circles circles(const std::vector<words::SaidText>& texts) {
  Circles found{};
  for (const words::SaidText& text : texts) {
    if (is_circle(text)) found[static_cast<std::size_t>(text.words[0] - 'A')] = true;
  }
  return found;
}

// "H", "G and H", "D to H"; runs apart listed with commas and a last "and".
void say_circles(const Circles& circles, std::string& said) {
  // Each run of three or more as one item, shorter runs a letter at a time.
  std::array<std::pair<char, char>, 15> items{};
  // Each item covers at least one letter, so 15 places are enough.
  std::size_t count = 0;
  for (std::size_t first = 0; first < circles.size(); ++first) {
    if (!circles[first]) continue;
    std::size_t last = first;
    while (last + 1 < circles.size() && circles[last + 1]) ++last;
    const char from = static_cast<char>('A' + first);
    const char to = static_cast<char>('A' + last);
    // D to H has first 3 and last 7, a difference of 4, so it is one item; G and H differ by 1 and
    // become two.
    if (last - first >= 2) {
      items[count++] = {from, to};
    } else {
      for (char each = from; each <= to; ++each) items[count++] = {each, each};
    }
    // The loop's own step then goes on past the run; otherwise its remaining letters would be
    // listed again.
    first = last;
  }
  for (std::size_t index = 0; index < count; ++index) {
    if (index > 0) said += index + 1 == count ? " and " : ", ";
    said += items[index].first;
    if (items[index].second == items[index].first) continue;
    said += " to ";
    said += items[index].second;
  }
}

MatchView match_of(const std::vector<words::SaidText>& texts) {
  return read_match(words::words_of(texts));
}

}  // namespace

std::optional<std::string> told(const std::vector<words::SaidText>& before,
                                const std::vector<words::SaidText>& after) {
  const words::SaidChanges changes = words::said_changes(before, after);
  // A circle's letter disappears when the circle is shaded, so the letters that went are the move.
  const Circles shaded = circles(changes.went);
  const bool shading = shaded != Circles{};
  const auto not_circle = [](const words::SaidText& text) { return !is_circle(text); };
  const bool others_appeared =
      std::any_of(changes.appeared.begin(), changes.appeared.end(), not_circle);

  std::string sentence;
  const MatchView match_before = match_of(before);
  const MatchView match_after = match_of(after);
  if (match_before.to_move && match_after.in_match && shading) {
    // The circles go first, then the turn label is written anew or the end texts
    // appear: until then the move is not whole.
    if (!others_appeared) return std::nullopt;
    // The mover comes from the earlier texts, since the label may already name the other player. A
    // whole move reads "Player One shades G and H. Player Two."
    sentence = seat_name(*match_before.to_move);
    sentence += " shades ";
    say_circles(shaded, sentence);
    sentence += ". ";
    // With nobody left to move, the newly shown texts, such as the end texts, take the place of
    // the next player's name.
    if (!match_after.to_move) return sentence += words::said_sentence(changes.appeared);
    sentence += seat_name(*match_after.to_move);
    return sentence += '.';
  }
  if (on_show(before, kPracticeTitle) && on_show(after, kPracticeTitle) && !others_appeared &&
      std::none_of(changes.went.begin(), changes.went.end(), not_circle)) {
    // Letters that came back while none went mean a cleared board. If letters both went and came,
    // the general sentence at the end is used.
    if (!shading) return changes.appeared.empty() ? sentence : "Board cleared.";
    if (changes.appeared.empty()) {
      say_circles(shaded, sentence);
      return sentence += " shaded.";
    }
  }
  return words::said_sentence(changes.appeared);
}

std::string MovesTold::tell(std::vector<words::SaidText> now) {
  if (now == told_) return {};
  std::optional<std::string> sentence = told(told_, now);
  if (!sentence) return {};
  // Storing a half-drawn move here would lose its circles: once the label changed, the letters
  // that went would no longer show as a difference.
  told_ = std::move(now);
  return std::move(*sentence);
}

}  // namespace glimtok::session
