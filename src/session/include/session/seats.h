#pragma once
// Who may move: a match has two seats, Player One and Player Two, read from
// the turn label on show, and each is held by anyone (at this keyboard, as on
// the PC, or a friend joined for both seats), the person at this keyboard
// alone, the computer, or the friend on another page. A key that names a
// circle, from a source that does not hold the seat whose turn it is, never
// reaches the program; every other key does, from any source.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/keyboard.h"
#include "session/opponent.h"

namespace glimtok::session {

using session::Seat;

// Where a key comes from.
enum class Source : std::uint8_t {
  Keyboard,   // the person here: keys, clicks and taps, the page's touch keys
  Script,     // a key script typed for the person here
  Recording,  // a recording watched: it holds every seat's keys, as they were read
  Computer,
  Peer,  // the friend on another page
};

// The numbers are the page's too (glimtok_seats).
enum class Holder : std::uint8_t { Anyone, ThisKeyboard, Computer, Peer };

struct SeatHolders {
  std::array<Holder, 2> by_seat{Holder::Anyone, Holder::Anyone};

  Holder operator[](Seat seat) const { return by_seat[static_cast<std::size_t>(seat)]; }
  Holder& operator[](Seat seat) { return by_seat[static_cast<std::size_t>(seat)]; }
  friend bool operator==(const SeatHolders&, const SeatHolders&) = default;
};

// The circle's capital letter that the key names, as the match reads it: a
// letter A to O in either case, or the scan code of a key without a character
// (Up is 72, 'H').
std::optional<char> named_circle(machine::BiosKey key);

// Why a key may not reach the program, in words said to whoever typed it.
struct Refusal {
  Seat seat;      // whose turn it is
  Holder holder;  // who holds that seat
  std::string_view sentence;

  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// Nothing when the key may reach the program, on the screen whose texts are on show.
// (It cannot fail but for want of memory, which ends the program anyway: noexcept spares the
// page a way out for it.)
std::optional<Refusal> refusal(machine::BiosKey key, Source source, const SeatHolders& holders,
                               std::span<const std::string> texts_on_show) noexcept;

// The sentence for a key refused because `holder` holds `seat`, said to the
// one who typed it; the friend is the other page's person either way.
std::string_view refusal_sentence(Holder holder, Seat seat);

}  // namespace glimtok::session
