#pragma once
// The font and driver images that the program carries as constant data.

#include <cstdint>
#include <span>

namespace glimtok::graphics::images {

extern const std::span<const std::uint8_t> kGothicFont;
extern const std::span<const std::uint8_t> kSansSerifFont;
extern const std::span<const std::uint8_t> kSmallFont;
extern const std::span<const std::uint8_t> kTriplexFont;

extern const std::span<const std::uint8_t> kAttDriver;
extern const std::span<const std::uint8_t> kCgaDriver;
extern const std::span<const std::uint8_t> kEgaVgaDriver;
extern const std::span<const std::uint8_t> kHercDriver;
extern const std::span<const std::uint8_t> kPc3270Driver;

}  // namespace glimtok::graphics::images
