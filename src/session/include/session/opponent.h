#pragma once
// The computer at one seat of the match, as a second person at the keyboard:
// it knows only what the screen says and acts only by typing a letter.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "session/nim_strategy.h"

namespace glimtok::session {

enum class Seat : std::uint8_t { One, Two };
enum class Level : std::uint8_t { Perfect, Casual };

struct OpponentChoice {
  Seat seat = Seat::Two;
  Level level = Level::Perfect;

  friend bool operator==(const OpponentChoice&, const OpponentChoice&) = default;
};

// "two:casual" and the like; nothing for any other text.
std::optional<OpponentChoice> parse_opponent(std::string_view text);
std::string opponent_text(const OpponentChoice& choice);

// What the texts on show say about a match.
struct MatchView {
  // A turn label is on show: a match is being played, or has just ended.
  bool in_match = false;
  // The turn label names this seat; nothing outside a match or once it has ended.
  std::optional<Seat> to_move;
  Heaps free_circles{};
};
MatchView read_match(std::span<const std::string> texts_on_show);

class Opponent {
 public:
  Opponent(OpponentChoice choice, std::uint64_t seed) : choice_(choice), random_(seed) {}

  const OpponentChoice& choice() const { return choice_; }
  // The letter to type at a key read with no key waiting: only on its own
  // seat's turn during a match, never once the end texts are on show.
  std::optional<char> move(std::span<const std::string> texts_on_show);
  // How long a person should see the turn pass before the key comes: 0.6 to 1 s.
  std::chrono::milliseconds pause();

  // Its key at a key read in a window or a page: the letter, typed at `due`
  // unless a key of the person's comes first (that key is read, and the next
  // key read on the computer's turn plans afresh).
  struct PlannedKey {
    char letter;
    std::chrono::steady_clock::time_point due;
  };
  std::optional<PlannedKey> plan(std::span<const std::string> texts_on_show,
                                 std::chrono::steady_clock::time_point now);

 private:
  OpponentChoice choice_;
  SplitMix64 random_;
};

}  // namespace glimtok::session
