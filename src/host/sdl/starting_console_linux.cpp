/*
 * Does nothing here: this build leaves the standard streams as they are.
 */
#include "host/sdl/starting_console.h"

namespace glimtok::sdl {

void use_the_starting_console() {}

}  // namespace glimtok::sdl
