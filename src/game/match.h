#pragma once
// The two-player match.

namespace glimtok {

void StartMatch();

}  // namespace glimtok
