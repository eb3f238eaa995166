#pragma once
// The command line's arguments after the program's name, as UTF-8.

#include <string>
#include <vector>

namespace glimtok::host {

std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace glimtok::host
