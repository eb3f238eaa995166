#include "key_run.h"

#include <algorithm>

#include "game/match.h"
#include "invariants.h"
#include "key_bytes.h"
#include "shell/globals.h"

namespace glimtok::fuzz {
namespace {

// Every run starts from the globals a freshly loaded program has, so that each input
// behaves alike however many ran before it in the same process.
void reset_program_globals() {
  GraphDriver = 0;
  GraphMode = 0;
  LastKey = 0;
  ModeMarker.clear();
  Taken.fill(0);
  PlayerOneState.clear();
  PlayerTwoState.clear();
}

ProgramState program_state() {
  return {Taken, PlayerOneState, PlayerTwoState, ModeMarker};
}

}  // namespace

KeyRun run_keys(std::vector<host::ScriptKey> keys) {
  reset_program_globals();
  RunWatch watch;
  const bool ctrl_break_typed =
      std::ranges::any_of(keys, [](const host::ScriptKey& key) { return key.ctrl_break; });
  replay::ReplayOptions options;
  options.keys = std::move(keys);
  options.on_snapshot = [&watch](const replay::Snapshot& snapshot) {
    watch.snapshot(snapshot, program_state());
  };
  options.on_speaker = [&watch](const replay::SpeakerEvent& event) { watch.speaker(event); };
  const replay::ReplayResult result = replay::run_replay(options);
  watch.end(result, ctrl_break_typed);
  return {result.exit_code, watch.key_reads(), watch.match_reads(), watch.fault()};
}

KeyRun run_key_bytes(std::span<const std::uint8_t> bytes) {
  return run_keys(keys_from_bytes(bytes));
}

}  // namespace glimtok::fuzz
