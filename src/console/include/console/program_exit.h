#pragma once
// Ending the program: thrown by halt and caught by the program's entry, so
// that the stack unwinds and the host can silence the speaker and close the
// window. Hosts throw the same (machine/host.h says when).

#include "machine/host.h"

namespace glimtok::console {

using machine::ProgramExit;

}  // namespace glimtok::console
