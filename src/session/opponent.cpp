/*
 * Plays one seat by reading the texts on the screen and answering with a key. The match is worked
 * out afresh from those texts at each call, so no board has to be kept in step; what moves on
 * between calls is the random generator. Casual moves and pauses draw from that same generator, so
 * the order of calls affects both. The choice of seat and level also converts to and from a short
 * text.
 */
#include "session/opponent.h"

#include <algorithm>
#include <array>

namespace glimtok::session {
namespace {

struct Named {
  std::string_view name;
  Seat seat;
};
constexpr std::array<Named, 2> kSeats{{{"one", Seat::One}, {"two", Seat::Two}}};
struct NamedLevel {
  std::string_view name;
  Level level;
};
constexpr std::array<NamedLevel, 2> kLevels{
    {{"perfect", Level::Perfect}, {"casual", Level::Casual}}};

// The turn label of each seat, and the two texts that show the match has ended.
constexpr std::array<std::string_view, 2> kTurnLabels{"Player One", "Player Two"};
constexpr std::array<std::string_view, 2> kEndTexts{"You Lose !!!", "Wins !!!"};

constexpr std::chrono::milliseconds kShortestPause{600};
constexpr int kPauseSpreadMs = 400;

// The first entry whose field equals the value (the web build's library has no
// ranges algorithms, so no std::ranges::find with a projection).
template <typename Table, typename Field, typename Value>
auto find_by(const Table& table, Field field, const Value& value) {
  return std::find_if(table.begin(), table.end(),
                      [&](const auto& entry) { return entry.*field == value; });
}

}  // namespace

// "one:casual" is split at its first colon. Both names must match exactly, so "One:casual" and
// "one:casual:x" give nothing.
std::optional<OpponentChoice> parse_opponent(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto seat = find_by(kSeats, &Named::name, text.substr(0, colon));
  const auto level = find_by(kLevels, &NamedLevel::name, text.substr(colon + 1));
  if (seat == kSeats.end() || level == kLevels.end()) return std::nullopt;
  return OpponentChoice{seat->seat, level->level};
}

// Each Seat and Level value needs an entry in the tables above, because the entry found is read
// without a check for the end.
std::string opponent_text(const OpponentChoice& choice) {
  const auto seat = find_by(kSeats, &Named::seat, choice.seat);
  const auto level = find_by(kLevels, &NamedLevel::level, choice.level);
  return std::string(seat->name) + ":" + std::string(level->name);
}

MatchView read_match(std::span<const std::string> texts_on_show) {
  auto on_show = [&](std::string_view text) {
    return std::find(texts_on_show.begin(), texts_on_show.end(), text) != texts_on_show.end();
  };
  MatchView view;
  const bool one = on_show(kTurnLabels[0]);
  const bool two = on_show(kTurnLabels[1]);
  const bool ended = std::any_of(kEndTexts.begin(), kEndTexts.end(), on_show);
  // A row's free circles are its leftmost, so its letters on show from the left count them.
  for (int row = 0; row < 3; ++row) {
    int& free = view.free_circles[static_cast<std::size_t>(row)];
    // The length is tested first because the letter after row 0's last circle is D, which belongs
    // to row 1. Counting stops at a gap: D, E and G on show count as 2.
    while (free < kRowLengths[static_cast<std::size_t>(row)] &&
           on_show(std::string(1, circle_letter(row, free)))) {
      ++free;
    }
  }
  view.in_match = one || two;
  const bool board = std::any_of(view.free_circles.begin(), view.free_circles.end(),
                                 [](int free) { return free > 0; });
  // Both labels at once, an end text or a board with no free circle names nobody to move, even
  // though in_match can be true.
  if (one != two && !ended && board) view.to_move = one ? Seat::One : Seat::Two;
  return view;
}

std::optional<char> Opponent::move(std::span<const std::string> texts_on_show) {
  const MatchView view = read_match(texts_on_show);
  // An empty to_move never equals a seat, so no key comes between turns or outside a match.
  if (view.to_move != choice_.seat) return std::nullopt;
  const std::optional<char> letter = choice_.level == Level::Perfect
                                         ? perfect_move(view.free_circles)
                                         : casual_move(view.free_circles, random_);
  // Typed as a person types it, without Shift.
  if (letter) return static_cast<char>(*letter - 'A' + 'a');
  return std::nullopt;
}

std::chrono::milliseconds Opponent::pause() {
  // below() leaves out its bound, so the + 1 lets the pause reach 600 + 400 = 1000 ms.
  return kShortestPause + std::chrono::milliseconds(random_.below(kPauseSpreadMs + 1));
}

std::optional<Opponent::PlannedKey> Opponent::plan(std::span<const std::string> texts_on_show,
                                                   std::chrono::steady_clock::time_point now) {
  // The move is asked for first, so a call out of turn draws no pause and leaves the generator
  // where it was.
  const std::optional<char> letter = move(texts_on_show);
  if (!letter) return std::nullopt;
  return PlannedKey{*letter, now + pause()};
}

}  // namespace glimtok::session
