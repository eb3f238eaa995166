#include "session/seats.h"

namespace glimtok::session {
namespace {

constexpr char kFirstCircle = 'A';
constexpr char kLastCircle = 'O';

// Said to whoever typed a letter on a turn that is not theirs, by who holds the
// seat and which seat it is. The friend is the person on the other page: to
// the inviting page its guest, to the guest the inviting page's person (a
// letter of the friend's on a seat of this keyboard's is said on the friend's
// page).
// By the computer's seat, then the friend's: Player One's, Player Two's.
constexpr std::array<std::string_view, 4> kRefusals{
    "It is the computer's turn: the computer plays Player One.",
    "It is the computer's turn: the computer plays Player Two.",
    "It is your friend's turn: your friend plays Player One.",
    "It is your friend's turn: your friend plays Player Two.",
};

// Which holder a source's keys speak for; nothing for a recording, which holds them all.
std::optional<Holder> holder_of(Source source) {
  switch (source) {
    case Source::Keyboard:
    case Source::Script:
      return Holder::ThisKeyboard;
    case Source::Computer:
      return Holder::Computer;
    case Source::Peer:
      return Holder::Peer;
    case Source::Recording:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<char> named_circle(machine::BiosKey key) {
  const auto as_circle = [](std::uint8_t code) -> std::optional<char> {
    const char upper = static_cast<char>(code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code);
    if (upper < kFirstCircle || upper > kLastCircle) return std::nullopt;
    return upper;
  };
  // A key without a character reaches the match as 0, no move, then its scan code.
  return key.character == 0 ? as_circle(key.scan_code) : as_circle(key.character);
}

std::string_view refusal_sentence(Holder holder, Seat seat) {
  if (holder == Holder::Anyone) return {};
  return kRefusals[(holder == Holder::Computer ? 0 : 2) + static_cast<std::size_t>(seat)];
}

std::optional<Refusal> refusal(machine::BiosKey key, Source source, const SeatHolders& holders,
                               std::span<const std::string> texts_on_show) noexcept {
  const std::optional<Holder> typist = holder_of(source);
  if (!typist || !named_circle(key)) return std::nullopt;
  const std::optional<Seat> to_move = session::read_match(texts_on_show).to_move;
  if (!to_move) return std::nullopt;
  const Holder holder = holders[*to_move];
  if (holder == Holder::Anyone || holder == *typist) return std::nullopt;
  return Refusal{*to_move, holder, refusal_sentence(holder, *to_move)};
}

}  // namespace glimtok::session
