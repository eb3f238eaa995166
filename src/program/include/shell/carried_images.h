#pragma once
// Which images the registration steps hand to the graphics library. A run
// normally carries the program's own; the replay tool may damage one.

#include <cstdint>
#include <span>

namespace glimtok {

struct CarriedImages {
  std::span<const std::uint8_t> gothic, sans_serif, small, triplex;
  std::span<const std::uint8_t> att, cga, egavga, herc, pc3270;
};

CarriedImages ProgramImages();
const CarriedImages& Carried();
void SetCarriedImages(const CarriedImages& images);

}  // namespace glimtok
