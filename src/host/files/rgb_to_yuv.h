#pragma once
// Pictures of 0xXXRRGGBB pixels as the compressed formats take them: planes of
// luma and of half-size chroma (4:2:0), BT.709 colours in the limited range
// that players expect.

#include <array>
#include <cstdint>
#include <span>

namespace glimtok::files {

// Width and height even; `planes` and `pitches` are Y, Cb and Cr.
void rgb_to_yuv420(std::span<const std::uint32_t> pixels, int width, int height,
                   std::array<std::uint8_t*, 3> planes, std::array<int, 3> pitches);

}  // namespace glimtok::files
