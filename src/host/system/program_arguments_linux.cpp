/*
 * Copies what follows argv[0] into strings; argc must be at least 1.
 */
#include "host/system/program_arguments.h"

namespace glimtok::host {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}

}  // namespace glimtok::host
