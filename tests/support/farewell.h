#pragma once
// What the farewell writes on standard output when the program is left from the title.

#include <string_view>

namespace glimtok::testing {

inline constexpr std::string_view kFarewellOutput =
    "Thanks for playing GlimTok!!!\n"
    "Join the brain-revolution and play this game everywhere you go!!!\n"
    "There`s more to come, so just keep waiting, I can only type so fast...\n"
    "\n"
    "\n";

}  // namespace glimtok::testing
