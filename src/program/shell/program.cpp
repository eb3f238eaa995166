/*
 * Binds a console and graph to the machine for one run, then turns the program's exit exception
 * into a return value.
 */
#include "shell/program.h"

#include "console/console.h"
#include "console/crt.h"
#include "console/program_exit.h"
#include "graphics/graph.h"
#include "graphics/graph_api.h"
#include "shell/title.h"

namespace glimtok {

int RunProgram(machine::Machine& machine, graphics::DrawnWords& words,
               const CarriedImages& images) {
  console::Console console(machine);
  graphics::Graph graph(machine, console, words);
  BindConsole(&console);
  BindGraph(&graph);
  SetCarriedImages(images);
  int exit_code = 0;
  try {
    // Declared [[noreturn]], so a normal end also arrives as ProgramExit.
    ProgramMain();
  } catch (const console::ProgramExit& exit) {
    exit_code = exit.exit_code;
  }
  // Unbound before the locals behind these pointers are destroyed.
  BindGraph(nullptr);
  BindConsole(nullptr);
  return exit_code;
}

}  // namespace glimtok
