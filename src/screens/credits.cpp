#include "screens/credits.h"

namespace glimtok {

void ShowCredits() {}

}  // namespace glimtok
