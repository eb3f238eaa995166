#pragma once
// The colour numbers of the four-colour mode.

namespace glimtok::graphics {

inline constexpr int kMaxColor = 3;

// A colour number beyond the palette shows as its highest colour.
constexpr int clamp_color(int color) {
  return color >= 0 && color <= kMaxColor ? color : kMaxColor;
}

}  // namespace glimtok::graphics
