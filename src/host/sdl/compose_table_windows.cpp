#include "host/sdl/compose_table.h"

namespace glimtok::sdl {

// Windows' keyboard layouts give their characters themselves: there is no compose
// table to make up for.
AsciiComposeTable::AsciiComposeTable(const char* /*home*/) {}

AsciiComposeTable::~AsciiComposeTable() = default;

}  // namespace glimtok::sdl
