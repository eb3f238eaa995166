/*
 * Plays a key script through the game in one call: the host writes into the result while the
 * program runs, and finish() then adds the final screen, so it must come after RunProgram.
 */
#include "host/replay/replay.h"
#include "host/sound/speaker_log.h"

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
  SetCarriedImages(ProgramImages());
  host.finish();
  return result;
}

std::string speaker_log_line(const SpeakerEvent& event) {
  // Indexed by the number of SpeakerEvent::Kind, so the entries must stand in that enum's order.
  static constexpr host::SpeakerLogKind kKinds[] = {
      host::SpeakerLogKind::Tone, host::SpeakerLogKind::Stop, host::SpeakerLogKind::Delay};
  return host::speaker_log_line(kKinds[static_cast<int>(event.kind)], event.virtual_ms,
                                event.value);
}

}  // namespace glimtok::replay
