#pragma once
// The stroked fonts the program carries: the number each registers under and the
// metrics each must keep.

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

#include "graphics/graph.h"
#include "graphics/stored_images.h"

namespace glimtok::testing {

struct CarriedFont {
  std::string_view name;
  const std::span<const std::uint8_t>* image;
  int number;
  int capital_height;
  int descender_depth;

  friend std::ostream& operator<<(std::ostream& out, const CarriedFont& font) {
    return out << font.name;
  }
};

inline const std::array<CarriedFont, 4> kCarriedFonts = {{
    {"Triplex", &graphics::images::kTriplexFont, graphics::TriplexFont, 21, 7},
    {"Small", &graphics::images::kSmallFont, graphics::SmallFont, 6, 2},
    {"SansSerif", &graphics::images::kSansSerifFont, graphics::SansSerifFont, 21, 7},
    {"Gothic", &graphics::images::kGothicFont, graphics::GothicFont, 21, 7},
}};

}  // namespace glimtok::testing
