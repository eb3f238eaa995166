#pragma once
// How the modes match the keys they read against their letter commands.

namespace glimtok {

// A letter command is accepted in capital and small form alike.
constexpr bool NamesLetter(char key, char capital) {
  return key == capital || key == capital - 'A' + 'a';
}

}  // namespace glimtok
