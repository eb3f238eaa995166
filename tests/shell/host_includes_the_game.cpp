// A host that reaches past the program's entry into its procedures: this must not build.
#include "game/match.h"
#include "shell/program.h"

int main() {
  return 0;
}
