#pragma once
// Practice mode ("Dumb Mode").

namespace glimtok {

void StartPractice();

}  // namespace glimtok
