/*
 * Judges a run by what the program shows and stores: the checks read video memory and copies of
 * the globals' values and return a text for what is broken, or nothing. RunWatch takes speaker
 * events and snapshots in the order of the run, and end() after them. A Key snapshot goes on to
 * key_read, which looks for the turn box first, because the turn and board rules hold only in a
 * match. Findings pass through note, which keeps the first.
 */
#include "invariants.h"

#include <algorithm>
#include <string>

#include "graphics/fill_patterns.h"

namespace glimtok::fuzz {
namespace {

using machine::VideoMemory;

constexpr std::uint8_t kTurnBoxColour = 1;
constexpr std::uint8_t kShadeColour = 3;  // the fill colour 4 as it shows
constexpr int kTurnBoxLeft = 200;
constexpr int kTurnBoxRight = 300;
constexpr int kTurnBoxTop = 70;
constexpr int kTurnBoxBottom = 100;

struct Row {
  int first;  // index in Taken of its leftmost circle
  int length;
};
// The rows cover indexes 0 to 14 without a gap, so each first is the sum of the lengths before it:
// 0, 3, 3 + 5 = 8.
constexpr std::array<Row, 3> kRows{{{0, 3}, {3, 5}, {8, 7}}};

// A box around each circle's centre, well inside its outline (radii 15 and 12).
constexpr int kInsideHalfWidth = 8;
// Both bounds are inclusive, so the box is 17 by 13 pixels.
constexpr int kInsideHalfHeight = 6;

struct Centre {
  int x;
  int y;
};

constexpr std::array<Centre, 15> circle_centres() {
  std::array<Centre, 15> centres{};
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < kRows[row].length; ++i) {
      // The third circle of the middle row (row 1, i = 2) has index 3 + 2 = 5 and its centre at
      // (15 + 70, 60 + 40) = (85, 100).
      centres[kRows[row].first + i] = {15 + 35 * i, 60 + 40 * row};
    }
  }
  return centres;
}
constexpr auto kCentres = circle_centres();

// Index 8, the first circle of the bottom row, gives 'I'; 14 gives 'O'.
char letter_of(int index) {
  return static_cast<char>('A' + index);
}

std::string flags_text(TakenFlags taken) {
  std::string text;
  for (std::int16_t flag : taken) text += std::to_string(flag);
  return text;
}

// Both ends are included, and a side of the box is a rectangle one pixel thick. The ends must come
// in ascending order: with x0 > x1 no pixel is looked at and the answer is true.
bool line_in_colour(const VideoMemory& video, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (video.pixel(x, y) != kTurnBoxColour) return false;
    }
  }
  return true;
}

// Taken: exactly the interleave pattern in the shade colour. Free: no shade at all.
bool inside_as_expected(const VideoMemory& video, Centre centre, bool taken) {
  const auto& interleave = graphics::kFillPatterns[graphics::kInterleaveFill];
  for (int y = centre.y - kInsideHalfHeight; y <= centre.y + kInsideHalfHeight; ++y) {
    for (int x = centre.x - kInsideHalfWidth; x <= centre.x + kInsideHalfWidth; ++x) {
      const std::uint8_t colour = video.pixel(x, y);
      // The pattern is looked up by screen coordinates, not by the distance from the centre, so it
      // runs on unbroken from circle to circle. A taken circle must also hold 0 wherever the
      // pattern's bit is clear, while a free one may hold any colour but the shade.
      const bool as_expected =
          taken ? colour == (graphics::pattern_bit(interleave, x, y) ? kShadeColour : 0)
                : colour != kShadeColour;
      if (!as_expected) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> check_colours(const VideoMemory& video) {
  // One pass that folds every pixel's bits together, cheap enough for every key read.
  std::uint8_t bits = 0;
  for (std::uint8_t colour : video.pixels) bits |= colour;
  // A colour above 3 has a bit set beyond the lowest two, and the folding keeps it: 3 | 4 = 7, and
  // 7 & ~3 = 4. Past this line some pixel is above 3, so the search below finds one and *bad can
  // be read.
  if ((bits & ~3) == 0) return std::nullopt;
  const auto bad = std::ranges::find_if(video.pixels, [](std::uint8_t c) { return c > 3; });
  const auto at = bad - video.pixels.begin();
  return "pixel (" + std::to_string(at % machine::kGraphicsWidth) + ", " +
         std::to_string(at / machine::kGraphicsWidth) + ") holds colour " + std::to_string(*bad);
}

bool turn_box_on_screen(const VideoMemory& video) {
  // The mode comes first, so that pixels are compared only in the graphics mode the box is drawn
  // in.
  return video.mode == machine::VideoMode::Graphics320 &&
         line_in_colour(video, kTurnBoxLeft, kTurnBoxTop, kTurnBoxRight, kTurnBoxTop) &&
         line_in_colour(video, kTurnBoxLeft, kTurnBoxBottom, kTurnBoxRight, kTurnBoxBottom) &&
         line_in_colour(video, kTurnBoxLeft, kTurnBoxTop, kTurnBoxLeft, kTurnBoxBottom) &&
         line_in_colour(video, kTurnBoxRight, kTurnBoxTop, kTurnBoxRight, kTurnBoxBottom);
}

std::optional<std::string> check_taken(TakenFlags taken, bool in_match) {
  // This holds outside a match too, and it comes first because the sorted test below means a run
  // at the right end only for flags of 0 and 1.
  if (std::ranges::any_of(taken, [](std::int16_t flag) { return flag != 0 && flag != 1; })) {
    return "a Taken flag is neither 0 nor 1: " + flags_text(taken);
  }
  if (!in_match) return std::nullopt;
  for (const Row& row : kRows) {
    const auto flags = taken.subspan(row.first, row.length);
    // Ascending order puts the zeros before the ones: 0 1 1 passes, 1 0 1 does not. A row all free
    // or all taken passes as well.
    if (!std::ranges::is_sorted(flags)) {
      return "a row's taken circles are not a run at its right end: " + flags_text(taken);
    }
  }
  if (std::ranges::all_of(taken, [](std::int16_t flag) { return flag == 1; })) {
    return "the match goes on with every circle taken";
  }
  return std::nullopt;
}

std::optional<std::string> check_board(const VideoMemory& video, TakenFlags taken) {
  for (int index = 0; index < 15; ++index) {
    const bool is_taken = taken[index] == 1;
    if (!inside_as_expected(video, kCentres[index], is_taken)) {
      return std::string("circle ") + letter_of(index) +
             (is_taken ? " is taken but not shaded" : " is free but shaded") + " on the screen";
    }
  }
  return std::nullopt;
}

std::optional<std::string> check_turn(std::string_view player_one, std::string_view player_two) {
  const bool one_on = player_one == "On" && player_two == "Off";
  const bool two_on = player_two == "On" && player_one == "Off";
  if (one_on || two_on) return std::nullopt;
  return "the turn is PlayerOneState \"" + std::string(player_one) + "\", PlayerTwoState \"" +
         std::string(player_two) + "\"";
}

std::optional<std::string> check_mode_marker(std::string_view marker, bool stored_before) {
  if (marker == "NosePick" || marker == "Snot") return std::nullopt;
  if (marker.empty() && !stored_before) return std::nullopt;
  return "ModeMarker is \"" + std::string(marker) + "\"";
}

void RunWatch::speaker(const replay::SpeakerEvent& event) {
  using Kind = replay::SpeakerEvent::Kind;
  // A delay leaves the state as it was, since a tone goes on sounding through it.
  if (event.kind != Kind::Delay) speaker_sounding_ = event.kind == Kind::Tone;
}

void RunWatch::snapshot(const replay::Snapshot& snapshot, const ProgramState& state) {
  // Colours are checked in snapshots of every kind, the other rules only at key reads.
  note(check_colours(snapshot.video));
  if (snapshot.kind == replay::SnapshotKind::Key) key_read(snapshot.video, state);
}

void RunWatch::key_read(const VideoMemory& video, const ProgramState& state) {
  // Counted before the checks, so that a fault found here carries this read's own number, starting
  // from 1.
  ++key_reads_;
  const bool in_match = turn_box_on_screen(video);
  if (in_match) ++match_reads_;
  if (speaker_sounding_) note("the speaker sounds while the program waits for a key");
  note(check_mode_marker(state.mode_marker, mode_marker_stored_));
  // Once set this stays set, so a marker that becomes empty again at a later read is a fault.
  mode_marker_stored_ = mode_marker_stored_ || !state.mode_marker.empty();
  note(check_taken(state.taken, in_match));
  if (in_match) {
    note(check_turn(state.player_one_state, state.player_two_state));
    note(check_board(video, state.taken));
  }
}

void RunWatch::end(const replay::ReplayResult& result, bool ctrl_break_typed) {
  note(check_colours(result.final_screen.video));
  const int code = result.exit_code;
  // Code 3 counts as expected only when the script ran out, and 255 only when Ctrl+Break was among
  // the keys.
  const bool expected =
      code == 0 || (code == 3 && result.script_ended) || (code == 255 && ctrl_break_typed);
  if (!expected) {
    note("the program ended with exit code " + std::to_string(code) + ": " + result.standard_error);
  }
}

void RunWatch::note(std::optional<std::string> fault) {
  // Later faults are dropped, as they may only follow from the first.
  if (!fault || fault_) return;
  fault_ = "at key read " + std::to_string(key_reads_) + ": " + *fault;
}

}  // namespace glimtok::fuzz
