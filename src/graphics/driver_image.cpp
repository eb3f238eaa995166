/*
 * Checks a stored driver image and yields the name of the driver it holds. Size, magic, version
 * and checksum are tested in that order, then the name is looked up in a fixed table, and a
 * failure at one step ends the check with an empty result.
 */
#include "graphics/driver_image.h"

#include <algorithm>
#include <cstring>

namespace glimtok::graphics {
namespace {

constexpr std::array<char, 4> kDriverMagic = {'G', 'T', 'D', 'V'};
constexpr std::uint16_t kDriverVersion = 1;
constexpr std::size_t kDriverNameAt = 8;
constexpr std::size_t kDriverNameSize = 12;
constexpr std::size_t kChecksumAt = 20;

constexpr std::array<std::string_view, 5> kKnownDrivers = {"CGA", "ATT", "EGAVGA", "HERC",
                                                           "PC3270"};

}  // namespace

std::optional<std::string_view> read_driver_image(std::span<const std::uint8_t> image) {
  // The exact size comes first, because the reads at fixed offsets below rely on it.
  if (image.size() != kDriverImageSize) return std::nullopt;
  if (!std::equal(kDriverMagic.begin(), kDriverMagic.end(), image.begin())) return std::nullopt;
  if (bytes::read_le16(image, 4) != kDriverVersion) return std::nullopt;
  if (bytes::fnv1a(image.first(kChecksumAt)) != bytes::read_le32(image, kChecksumAt)) {
    return std::nullopt;
  }
  const auto* name_bytes = reinterpret_cast<const char*>(image.data() + kDriverNameAt);
  // A name that fills all 12 bytes has no NUL, so the length is capped at the field size.
  const std::string_view name(name_bytes, strnlen(name_bytes, kDriverNameSize));
  // The name handed back is the table's, so it outlives the image.
  const auto known = std::find(kKnownDrivers.begin(), kKnownDrivers.end(), name);
  if (known == kKnownDrivers.end()) return std::nullopt;
  return *known;
}

}  // namespace glimtok::graphics
