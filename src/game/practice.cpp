#include "game/practice.h"

namespace glimtok {

void StartPractice() {}

}  // namespace glimtok
