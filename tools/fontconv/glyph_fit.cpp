/*
 * Converts source strokes into glyphs made of pen moves and draws with signed-byte coordinates.
 * fit_hershey measures, condenses and flips each glyph, while take_own passes coordinates through
 * as they are; both hand trace a point mapping and let it build the pen operations. A glyph that
 * is missing or does not fit throws, so no partial font is returned.
 */
#include "fontconv/glyph_fit.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace glimtok::fontconv {
namespace {

// Checked before narrowing, so a value outside -128 to 127 stops the conversion and names the
// character instead of wrapping round.
std::int8_t to_unit(int value, unsigned char character) {
  if (value < std::numeric_limits<std::int8_t>::min() ||
      value > std::numeric_limits<std::int8_t>::max()) {
    throw std::runtime_error("glyph '" + std::string(1, static_cast<char>(character)) +
                             "': coordinate " + std::to_string(value) +
                             " does not fit a signed byte");
  }
  return static_cast<std::int8_t>(value);
}

// Rounds half up; the value is never negative here.
int scale_rounded(int value, int num, int den) {
  // Adding den before dividing by 2 * den adds one half: 5 scaled by 1/2 gives 12 / 4 = 3.
  // Division truncates towards zero, so negative values would round wrongly.
  return (2 * value * num + den) / (2 * den);
}

template <typename MapPoint>
graphics::Glyph trace(const SourceGlyph& source, int advance, unsigned char character,
                      MapPoint map_point) {
  graphics::Glyph glyph;
  glyph.advance = to_unit(advance, character);
  for (const Polyline& stroke : source.strokes) {
    for (std::size_t i = 0; i < stroke.size(); ++i) {
      const SourcePoint point = map_point(stroke[i]);
      // A stroke of three points becomes Move, Draw, Draw; an empty one adds nothing.
      const auto kind = i == 0 ? graphics::PenOp::Move : graphics::PenOp::Draw;
      glyph.ops.push_back({kind, to_unit(point.x, character), to_unit(point.y, character)});
    }
    // A lone point is a dot: the pen comes down where it stands.
    if (stroke.size() == 1) {
      const SourcePoint point = map_point(stroke[0]);
      glyph.ops.push_back(
          {graphics::PenOp::Draw, to_unit(point.x, character), to_unit(point.y, character)});
    }
  }
  return glyph;
}

}  // namespace

std::vector<graphics::Glyph> fit_hershey(const std::vector<SourceGlyph>& source,
                                         const HersheyShape& shape, std::size_t count) {
  if (source.size() < count) {
    throw std::runtime_error("only " + std::to_string(source.size()) + " glyphs, " +
                             std::to_string(count) + " needed");
  }
  std::vector<graphics::Glyph> glyphs;
  for (std::size_t index = 0; index < count; ++index) {
    const SourceGlyph& glyph = source[index];
    // Glyphs are taken to stand in ASCII order from the space, so index 33 is 'A'.
    const auto character = static_cast<unsigned char>(' ' + index);
    int x_min = std::numeric_limits<int>::max();
    int x_max = std::numeric_limits<int>::min();
    for (const Polyline& stroke : glyph.strokes) {
      for (const SourcePoint& point : stroke) {
        x_min = std::min(x_min, point.x);
        x_max = std::max(x_max, point.x);
      }
    }
    // Without strokes x_min and x_max still hold their starting limits, and condensing those would
    // overflow.
    if (glyph.strokes.empty()) {
      glyphs.push_back({to_unit(shape.space_advance, character), {}});
      continue;
    }
    // Hershey's own bounds leave wide margins; ours hug the strokes.
    auto condense = [&](int x) {
      // The leftmost point lands exactly on the left bearing. With x_min -9, scale 2/3 and bearing
      // 2, a point at -2 is 7 units in, scales to 5 and lands at 7.
      return shape.left_bearing + scale_rounded(x - x_min, shape.condense_num, shape.condense_den);
    };
    const int advance = condense(x_max) + shape.right_bearing;
    glyphs.push_back(trace(glyph, advance, character, [&](SourcePoint point) {
      // Flips the vertical axis: a point on the baseline gets 0, and smaller source values become
      // positive heights.
      return SourcePoint{condense(point.x), kHersheyBaseline - point.y};
    }));
  }
  return glyphs;
}

std::vector<graphics::Glyph> take_own(const std::map<unsigned char, SourceGlyph>& source,
                                      unsigned char first, std::size_t count) {
  std::vector<graphics::Glyph> glyphs;
  for (std::size_t index = 0; index < count; ++index) {
    const auto character = static_cast<unsigned char>(first + index);
    const auto found = source.find(character);
    // A gap in the run is an error, which keeps each glyph's index equal to its character minus
    // first.
    if (found == source.end()) {
      throw std::runtime_error("no glyph for '" + std::string(1, static_cast<char>(character)) +
                               "'");
    }
    glyphs.push_back(
        trace(found->second, found->second.advance, character, [](SourcePoint p) { return p; }));
  }
  return glyphs;
}

}  // namespace glimtok::fontconv
