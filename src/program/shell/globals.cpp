/*
 * Defines the shared globals; static storage starts the numbers at zero.
 */
#include "shell/globals.h"

namespace glimtok {

std::int16_t GraphDriver;
std::int16_t GraphMode;
char LastKey;
std::string ModeMarker;
std::array<std::int16_t, 15> Taken;

}  // namespace glimtok
