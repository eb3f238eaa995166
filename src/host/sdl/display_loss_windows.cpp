#include "host/sdl/display_loss.h"

namespace glimtok::sdl {

// Windows' display belongs to the system, not to a server that can go away.
void end_when_the_display_goes(SpeakerOutput& /*speaker*/) {}

}  // namespace glimtok::sdl
