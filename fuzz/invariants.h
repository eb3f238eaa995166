#pragma once
// What must hold at every key read of the program, whatever keys are typed. Each check
// returns a description of what it found broken, or nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/replay/replay.h"
#include "machine/video.h"

namespace glimtok::fuzz {

using TakenFlags = std::span<const std::int16_t, 15>;

// The program's globals at one moment.
struct ProgramState {
  TakenFlags taken;
  std::string_view player_one_state;
  std::string_view player_two_state;
  std::string_view mode_marker;
};

// Every pixel of graphics memory holds a colour number 0 to 3.
std::optional<std::string> check_colours(const machine::VideoMemory& video);

// The match draws its turn box in colour 1 before every key read, and no other screen
// shows it, so a key read with the box on the screen is a key read of the match.
bool turn_box_on_screen(const machine::VideoMemory& video);

// Flags are 0 or 1; in a match each row's taken circles are one run at its right end and
// some circle is still free (the move that takes the last one ends the match).
std::optional<std::string> check_taken(TakenFlags taken, bool in_match);

// In a match the circles shaded on the screen are exactly the taken ones.
std::optional<std::string> check_board(const machine::VideoMemory& video, TakenFlags taken);

// In a match exactly one player is "On" and the other "Off".
std::optional<std::string> check_turn(std::string_view player_one, std::string_view player_two);

// "NosePick" or "Snot"; empty only while nothing has stored a value yet.
std::optional<std::string> check_mode_marker(std::string_view marker, bool stored_before);

// Watches one run: its snapshots, speaker and end. Keeps the first fault found.
class RunWatch {
 public:
  void speaker(const replay::SpeakerEvent& event);
  void snapshot(const replay::Snapshot& snapshot, const ProgramState& state);
  void end(const replay::ReplayResult& result, bool ctrl_break_typed);

  const std::optional<std::string>& fault() const { return fault_; }
  int key_reads() const { return key_reads_; }
  int match_reads() const { return match_reads_; }

 private:
  void key_read(const machine::VideoMemory& video, const ProgramState& state);
  void note(std::optional<std::string> fault);

  std::optional<std::string> fault_;
  bool speaker_sounding_ = false;
  bool mode_marker_stored_ = false;
  int key_reads_ = 0;
  int match_reads_ = 0;
};

}  // namespace glimtok::fuzz
