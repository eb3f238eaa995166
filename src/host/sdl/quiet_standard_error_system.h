#pragma once
// What closing standard error asks of the system: a file per system.

namespace glimtok::sdl {

// Points descriptor 2 at the null device: a descriptor of where it went before, or -1
// when it cannot.
int point_standard_error_at_null();
// Points descriptor 2 back at `saved`, which it closes.
void give_standard_error_back(int saved);

}  // namespace glimtok::sdl
