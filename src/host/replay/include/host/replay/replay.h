#pragma once
// The replay host: runs the real program with keys from a script, delays on
// a virtual clock, and hands out what a person would have seen and heard.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/keys/compact_key_script.h"
#include "machine/keyboard.h"
#include "machine/video.h"
#include "session/opponent.h"
#include "words/said_text.h"

namespace glimtok::replay {

// The report names that --refuse-font and --refuse-driver take, in registration order.
std::span<const std::string_view> font_report_names();
std::span<const std::string_view> driver_report_names();

enum class SnapshotKind : std::uint8_t { Key, Delay, Final };

// The screen as it stood at a key read, at the start of a delay, or at exit,
// with what it said then in reading order, and what the session told a player of
// the change since the snapshot before (empty for nothing).
struct Snapshot {
  SnapshotKind kind = SnapshotKind::Key;
  std::uint64_t virtual_ms = 0;
  machine::VideoMemory video;
  std::vector<words::SaidText> said;
  std::string told;
};

// A speaker operation: "tone <hz>", "stop" or "delay <ms>" at a virtual time.
struct SpeakerEvent {
  enum class Kind : std::uint8_t { Tone, Stop, Delay } kind;
  std::uint64_t virtual_ms;
  std::uint32_t value;  // hertz for a tone, milliseconds for a delay

  friend bool operator==(const SpeakerEvent&, const SpeakerEvent&) = default;
};

struct ReplayOptions {
  host::CompactKeyScript keys;
  std::optional<std::string> refuse_font;    // report name: "Gothic", "SansSerif", ...
  std::optional<std::string> refuse_driver;  // report name: "AT&T", "CGA", ...
  bool no_graphics = false;
  // Opening graphics succeeds this many times, then fails for lack of memory.
  std::optional<std::uint32_t> no_graphics_after;
  // Whether snapshots are taken at all: a run without a record needs none, and
  // each is a copy of the whole video memory.
  bool snapshots = true;
  // Receives each snapshot as it is taken (the command line writes them out as files).
  std::function<void(const Snapshot&)> on_snapshot;
  // Receives what the program writes; false makes the write fail. Unset: kept in the result.
  std::function<bool(bool error_stream, std::string_view bytes)> on_write;
  // Receives each speaker operation as it happens. Unset: kept in the result.
  std::function<void(const SpeakerEvent&)> on_speaker;
  // Whether the program may colour its standard output for a terminal.
  bool output_is_terminal = false;
  // The computer at one seat of a match: whenever the program reads a key on its
  // turn, its move comes before the script's next key. Casual play draws from the seed.
  std::optional<session::OpponentChoice> opponent;
  std::uint64_t seed = 1;
  // Keys at the pace of their {Wait N} marks, as --watch types them: each
  // pressed when its time comes, the clock running on through a key read until
  // then. Otherwise each key is typed as the one before is read, at no cost of time.
  bool pace = false;
  // Receives the screen whenever a window would present it: when the program
  // begins to wait for a key, and at the start of each delay.
  std::function<void(std::uint64_t virtual_ms, const machine::VideoMemory& video)> on_present;
};

struct ReplayResult {
  int exit_code = 0;
  bool script_ended = false;          // the run stopped at a key read with no key left
  std::vector<Snapshot> snapshots;    // kept only when on_snapshot is unset
  Snapshot final_screen;              // its virtual_ms is the length of the run
  std::vector<SpeakerEvent> speaker;  // kept only when on_speaker is unset
  std::string standard_output;        // kept only when on_write is unset
  std::string standard_error;
};

// Runs the program to its end. A tone still sounding then is stopped (a last "stop" event).
// Throws std::invalid_argument for a refuse name that is not a report name.
ReplayResult run_replay(const ReplayOptions& options);

// A line of the speaker log as the record writes it, without its line end:
// "<ms> tone <hz>", "<ms> stop", "<ms> delay <ms>".
std::string speaker_log_line(const SpeakerEvent& event);

}  // namespace glimtok::replay
