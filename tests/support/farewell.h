#pragma once
// What the farewell shows when the program is left from the title: three lines on the
// text screen in their colours, and the same on standard output with two blank lines.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace glimtok::testing {

struct FarewellRow {
  std::string_view text;
  std::uint8_t attribute;
};

inline constexpr std::array<FarewellRow, 3> kFarewellRows = {{
    {"Thanks for playing GlimTok!!!", 0x0C},
    {"Join the brain-revolution and play this game everywhere you go!!!", 0x0A},
    {"There`s more to come, so just keep waiting, I can only type so fast...", 0x0A},
}};

inline const std::string kFarewellOutput = [] {
  std::string output;
  for (const FarewellRow& row : kFarewellRows) output += std::string(row.text) + "\n";
  return output + "\n\n";
}();

}  // namespace glimtok::testing
