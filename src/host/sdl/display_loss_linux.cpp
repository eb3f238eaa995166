#include "host/sdl/display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/system/standard_streams.h"
#include "machine/host.h"

namespace glimtok::sdl {
namespace {

// Xlib's handler is a plain function, so what it needs is kept here.
std::atomic<SpeakerOutput*> speaker_to_silence{nullptr};
std::string display_gone_line;

// Called in whichever thread met the broken connection; it must not return.
int display_gone(Display*) {
  if (SpeakerOutput* speaker = speaker_to_silence.load()) speaker->silence();
  host::write_all(STDERR_FILENO, display_gone_line);
  std::_Exit(machine::kEndedFromOutsideExitCode);
}

}  // namespace

void end_when_the_display_goes(SpeakerOutput& speaker) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") return;
  const char* display = std::getenv("DISPLAY");
  display_gone_line = std::string("glimtok: the display went away") +
                      (display ? std::string(" (DISPLAY=") + display + ")" : "") + "\n";
  speaker_to_silence = &speaker;
  XSetIOErrorHandler(&display_gone);
}

}  // namespace glimtok::sdl
