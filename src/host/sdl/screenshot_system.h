#pragma once
// What a screenshot asks of the system, besides its folder (screenshot_folder in
// screenshot.h): a file per system.

#include <ctime>

namespace glimtok::sdl {

// The moment in the person's own time zone.
std::tm local_time(std::time_t seconds);

}  // namespace glimtok::sdl
