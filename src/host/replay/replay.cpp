#include "host/replay/replay.h"

#include "host/replay/refusals.h"
#include "host/replay/replay_host.h"
#include "shell/carried_images.h"
#include "shell/program.h"

namespace glimtok::replay {

ReplayResult run_replay(const ReplayOptions& options) {
  const RefusedImages images(ProgramImages(), options.refuse_font, options.refuse_driver);
  ReplayResult result;
  ReplayHost host(options, result);
  host.start();
  result.exit_code = RunProgram(host.machine(), host.words(), images.images());
  // The damaged copies end with this run; later runs must not find them carried.
  Carry(ProgramImages());
  host.finish();
  return result;
}

std::string speaker_log_line(const SpeakerEvent& event) {
  std::string line = std::to_string(event.virtual_ms);
  switch (event.kind) {
    case SpeakerEvent::Kind::Tone:
      return line + " tone " + std::to_string(event.value);
    case SpeakerEvent::Kind::Stop:
      return line + " stop";
    case SpeakerEvent::Kind::Delay:
      return line + " delay " + std::to_string(event.value);
  }
  return line;
}

}  // namespace glimtok::replay
