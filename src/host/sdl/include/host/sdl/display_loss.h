#pragma once
// A display server that goes away (killed, or our connection cut, as
// `xdotool windowkill` does) makes Xlib call its I/O error handler, whose
// default prints Xlib's own line and exits with status 1. A display that goes
// is a window that goes: one line of ours, the speaker silent, exit 255.

#include "host/sdl/speaker_output.h"

namespace glimtok::sdl {

// Takes over Xlib's handler once SDL's video runs on X11; nothing elsewhere.
// The speaker must outlive the process's use of the display.
void end_when_the_display_goes(SpeakerOutput& speaker);

}  // namespace glimtok::sdl
