#pragma once
// The process's environment, which SDL reads some of its choices from.

namespace glimtok::sdl {

// Sets the variable; one already set stays unless `replace`.
void set_variable(const char* name, const char* value, bool replace);
void unset_variable(const char* name);

}  // namespace glimtok::sdl
