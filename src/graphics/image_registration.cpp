// Registering the fonts and drivers carried in the program.

#include <array>
#include <string_view>

#include "graphics/driver_image.h"
#include "graphics/graph.h"

namespace glimtok::graphics {
namespace {

struct Numbered {
  std::string_view name;
  int number;
};

// The library numbers fonts and drivers by their names, not by registration order.
constexpr std::array<Numbered, 4> kFontNumbers = {{
    {"Triplex", TriplexFont},
    {"Small", SmallFont},
    {"SansSerif", SansSerifFont},
    {"Gothic", GothicFont},
}};

// One driver file serves a family of adapters; its number is the family's usual one.
constexpr std::array<Numbered, 5> kDriverNumbers = {{
    {"CGA", 1},
    {"HERC", 7},
    {"ATT", 8},
    {"EGAVGA", 9},
    {"PC3270", 10},
}};

template <std::size_t N>
int number_of(const std::array<Numbered, N>& table, std::string_view name) {
  for (const Numbered& entry : table) {
    if (entry.name == name) return entry.number;
  }
  return -1;
}

}  // namespace

int Graph::registerbgifont(std::span<const std::uint8_t> image) {
  const std::optional<StrokeFontView> font = read_font_image(image);
  const int number = font ? number_of(kFontNumbers, font->name()) : -1;
  if (number < 0) return result_ = grInvalidFont;
  fonts_[number] = *font;
  ++font_registrations_;
  return number;
}

// Refused while graphics are open, as the library cannot swap the driver in use.
int Graph::registerbgidriver(std::span<const std::uint8_t> image) {
  if (open_) return result_ = grError;
  const std::optional<std::string_view> name = read_driver_image(image);
  const int number = name ? number_of(kDriverNumbers, *name) : -1;
  if (number < 0) return result_ = grInvalidDriver;
  drivers_[number] = true;
  return number;
}

}  // namespace glimtok::graphics
