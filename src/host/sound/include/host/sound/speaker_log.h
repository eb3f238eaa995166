#pragma once
// A line of the speaker log, as the replay tool's record and the page keep it,
// without its line end: "<ms> tone <hz>", "<ms> stop", "<ms> delay <ms>", the
// milliseconds those of the program's delays so far.

#include <cstdint>
#include <string>

namespace glimtok::host {

enum class SpeakerLogKind : std::uint8_t { Tone, Stop, Delay };

// `value`: the tone's frequency in hertz, or the delay's milliseconds.
std::string speaker_log_line(SpeakerLogKind kind, std::uint64_t virtual_ms, std::uint32_t value);

}  // namespace glimtok::host
