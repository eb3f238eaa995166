/*
 * Holds the one console behind the unit's procedures; BindConsole must come before any of them.
 */
#include "console/crt.h"

#include <cassert>

namespace glimtok {
namespace {
console::Console* bound_console = nullptr;
}

void BindConsole(console::Console* console) {
  bound_console = console;
}

console::Console& BoundConsole() {
  assert(bound_console != nullptr);
  return *bound_console;
}

}  // namespace glimtok
