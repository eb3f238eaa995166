/*
 * Formats one speaker log line: 120, Tone and 440 give "120 tone 440", while a stop leaves the
 * value out.
 */
#include "host/sound/speaker_log.h"

namespace glimtok::host {

std::string speaker_log_line(SpeakerLogKind kind, std::uint64_t virtual_ms, std::uint32_t value) {
  std::string line = std::to_string(virtual_ms);
  switch (kind) {
    case SpeakerLogKind::Tone:
      return line + " tone " + std::to_string(value);
    case SpeakerLogKind::Stop:
      return line + " stop";
    case SpeakerLogKind::Delay:
      return line + " delay " + std::to_string(value);
  }
  return line;
}

}  // namespace glimtok::host
