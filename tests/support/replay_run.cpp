/*
 * Turns a key script into a finished replay run and takes from the result what a test compares.
 * ScreenAfter goes through RunScript itself, while ScreenAtDelay and SpeakerLogLines work on a
 * result the test already holds. Failures here are non-fatal: they are recorded, and the caller
 * goes on with the value returned.
 */
#include "support/replay_run.h"

#include <gtest/gtest.h>

#include <utility>
#include <variant>
#include <vector>

namespace glimtok::testing {

replay::ReplayResult RunScript(std::string_view script, replay::ReplayOptions options) {
  auto parsed = host::parse_key_script(script);
  if (const auto* error = std::get_if<host::ScriptError>(&parsed)) {
    ADD_FAILURE() << "key script " << ::testing::PrintToString(script) << " refused at "
                  << error->position << ": " << error->message;
    return {};
  }
  // These replace whatever keys the caller had put in the options.
  options.keys = std::get<std::vector<host::ScriptKey>>(std::move(parsed));
  return replay::run_replay(options);
}

machine::VideoMemory ScreenAfter(std::string_view script) {
  const replay::ReplayResult result = RunScript(script);
  EXPECT_TRUE(result.script_ended) << "the program ended before its script: " << script;
  return result.final_screen.video;
}

machine::VideoMemory ScreenAtDelay(const replay::ReplayResult& result, std::uint64_t virtual_ms) {
  for (const replay::Snapshot& snapshot : result.snapshots) {
    // When several delays start at the same virtual time, the first one recorded wins.
    if (snapshot.kind == replay::SnapshotKind::Delay && snapshot.virtual_ms == virtual_ms) {
      return snapshot.video;
    }
  }
  ADD_FAILURE() << "no delay started at " << virtual_ms << " ms";
  return {};
}

std::vector<std::string> SpeakerLogLines(const std::vector<replay::SpeakerEvent>& events) {
  std::vector<std::string> lines;
  lines.reserve(events.size());
  for (const replay::SpeakerEvent& event : events) lines.push_back(replay::speaker_log_line(event));
  return lines;
}

}  // namespace glimtok::testing
