#pragma once
// The program entry that every host runs.

#include "machine/machine.h"
#include "shell/carried_images.h"

namespace glimtok {

// Runs the program on the machine to its end and gives its exit code.
int RunProgram(machine::Machine& machine, const CarriedImages& images = ProgramImages());

}  // namespace glimtok
