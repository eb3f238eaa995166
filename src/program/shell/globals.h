#pragma once
// The program's global variables, one each for the whole run.

#include <array>
#include <cstdint>
#include <string>

namespace glimtok {

extern std::int16_t GraphDriver;
extern std::int16_t GraphMode;
extern char LastKey;
extern std::string ModeMarker;  // "NosePick" while a mode may go on, "Snot" when it is to end
extern std::array<std::int16_t, 15> Taken;  // A to O: 0 free, 1 taken

}  // namespace glimtok
