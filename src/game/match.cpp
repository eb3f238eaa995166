#include "game/match.h"

namespace glimtok {

void StartMatch() {}

}  // namespace glimtok
