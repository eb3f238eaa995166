#pragma once
// A window's picture as the X tool xwd writes it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace glimtok::sdl::testing {

struct XwdImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row

  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// Reads a true-colour XWD file; nothing when it is not one.
std::optional<XwdImage> parse_xwd(std::string_view bytes);

}  // namespace glimtok::sdl::testing
