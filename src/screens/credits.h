#pragma once
// The credits screen and the poem.

namespace glimtok {

void ShowCredits();

}  // namespace glimtok
