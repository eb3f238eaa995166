#pragma once
// The program run in-process on the replay host from a key script.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/replay/replay.h"
#include "machine/video.h"

namespace glimtok::testing {

// What the replay host itself writes on standard error when a run stops for want of keys.
inline constexpr std::string_view kScriptEndedLine = "glimtok-replay: key script ended\n";

// Runs the program with the script's keys and the other options given. A script the
// parser refuses fails the test and runs nothing.
replay::ReplayResult RunScript(std::string_view script, replay::ReplayOptions options = {});

// The screen at the program's last key read, where the script ran out.
machine::VideoMemory ScreenAfter(std::string_view script);

// The speaker log's lines for the run's speaker operations.
std::vector<std::string> SpeakerLogLines(const std::vector<replay::SpeakerEvent>& events);

// The screen at the start of the delay that began at the given virtual time.
machine::VideoMemory ScreenAtDelay(const replay::ReplayResult& result, std::uint64_t virtual_ms);

}  // namespace glimtok::testing
