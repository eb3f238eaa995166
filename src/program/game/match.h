#pragma once
// The two-player match.

#include <string>

namespace glimtok {

// "On" for the player who is to move, "Off" for the other.
extern std::string PlayerOneState;
extern std::string PlayerTwoState;

void StartMatch();
void TwoPlayerTurn();
void ToggleTurn();

}  // namespace glimtok
