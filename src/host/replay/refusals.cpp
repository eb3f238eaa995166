/*
 * Builds the set of carried images for a run, with a chosen font, a chosen driver or both replaced
 * by a damaged copy. Two constant tables pair each reported name with the CarriedImages member for
 * it, and serve both the lists of names and the lookup by name. The constructor looks up a given
 * name, copies that image into a vector of the object's and points the set at the copy.
 */
#include "host/replay/refusals.h"

#include <array>
#include <span>
#include <stdexcept>
#include <string_view>

#include "host/replay/replay.h"

namespace glimtok::replay {
namespace {

using Image = std::span<const std::uint8_t> CarriedImages::*;

struct NamedImage {
  std::string_view report_name;
  Image image;
};

constexpr std::array<NamedImage, 4> kFonts = {{
    {"Gothic", &CarriedImages::gothic},
    {"SansSerif", &CarriedImages::sans_serif},
    {"Small", &CarriedImages::small},
    {"Triplex", &CarriedImages::triplex},
}};

constexpr std::array<NamedImage, 5> kDrivers = {{
    {"AT&T", &CarriedImages::att},
    {"CGA", &CarriedImages::cga},
    {"EGA-VGA", &CarriedImages::egavga},
    {"Hercules", &CarriedImages::herc},
    {"PC-3270", &CarriedImages::pc3270},
}};

template <std::size_t N>
constexpr std::array<std::string_view, N> names_of(const std::array<NamedImage, N>& table) {
  std::array<std::string_view, N> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = table[i].report_name;
  return names;
}

constexpr auto kFontNames = names_of(kFonts);
constexpr auto kDriverNames = names_of(kDrivers);

template <std::size_t N>
Image find_image(const std::array<NamedImage, N>& table, std::string_view name) {
  for (const NamedImage& entry : table) {
    if (entry.report_name == name) return entry.image;
  }
  // The match is exact, so "gothic" throws where "Gothic" is found; the exception leaves through
  // the constructor.
  throw std::invalid_argument("no carried image is reported as " + std::string(name));
}

// Flips the bits of the middle byte, which lies in what each image's checksum covers.
void damage(CarriedImages& images, Image image, std::vector<std::uint8_t>& copy) {
  const std::span<const std::uint8_t> original = images.*image;
  copy.assign(original.begin(), original.end());
  // In a copy of 5 bytes the one at index 2 changes, 0x0F to 0xF0 say; an empty image has no byte
  // to flip.
  if (!copy.empty()) copy[copy.size() / 2] ^= 0xFF;
  // The set now views the vector's storage, so the vector must neither change nor go while the set
  // is in use.
  images.*image = copy;
}

}  // namespace

std::span<const std::string_view> font_report_names() {
  return kFontNames;
}

std::span<const std::string_view> driver_report_names() {
  return kDriverNames;
}

RefusedImages::RefusedImages(CarriedImages images, const std::optional<std::string>& font_name,
                             const std::optional<std::string>& driver_name)
    : images_(images) {
  if (font_name) damage(images_, find_image(kFonts, *font_name), damaged_font_);
  if (driver_name) damage(images_, find_image(kDrivers, *driver_name), damaged_driver_);
}

}  // namespace glimtok::replay
