#pragma once
// The program entry that every host runs.

#include "graphics/drawn_words.h"
#include "machine/machine.h"
#include "shell/carried_images.h"

namespace glimtok {

// Runs the program on the machine to its end and gives its exit code, keeping
// what the screen says in the host's words as the program draws.
int RunProgram(machine::Machine& machine, graphics::DrawnWords& words,
               const CarriedImages& images = ProgramImages());

}  // namespace glimtok
