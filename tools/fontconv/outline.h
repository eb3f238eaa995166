#pragma once
// A glyph as the converter's readers deliver it: polylines in the source's own units.

#include <vector>

namespace glimtok::fontconv {

struct SourcePoint {
  int x = 0;
  int y = 0;
};

// Each polyline is one pen stroke: a move to its first point, then lines through the rest.
// A polyline of one point is a dot.
using Polyline = std::vector<SourcePoint>;

struct SourceGlyph {
  int advance = 0;  // our own sources only: Hershey advances are made from the strokes
  std::vector<Polyline> strokes;
};

}  // namespace glimtok::fontconv
