#pragma once
// A pixel's place, on the screen or from a drawing's own place.

namespace glimtok::graphics {

struct Point {
  int x = 0;
  int y = 0;
};

}  // namespace glimtok::graphics
