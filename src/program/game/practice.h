#pragma once
// Practice mode ("Dumb Mode").

namespace glimtok {

void StartPractice();
void PracticeTurn();

}  // namespace glimtok
