/*
 * Builds the five driver images at compile time, each from its name alone, and offers them to the
 * rest of the library as read-only byte spans. The spans view arrays with static storage, so they
 * stay valid for the whole run.
 */
#include "graphics/driver_image.h"
#include "graphics/stored_images.h"

namespace glimtok::graphics::images {
namespace {

constexpr auto kAtt = make_driver_image("ATT");
constexpr auto kCga = make_driver_image("CGA");
constexpr auto kEgaVga = make_driver_image("EGAVGA");
constexpr auto kHerc = make_driver_image("HERC");
constexpr auto kPc3270 = make_driver_image("PC3270");

}  // namespace

const std::span<const std::uint8_t> kAttDriver{kAtt};
const std::span<const std::uint8_t> kCgaDriver{kCga};
const std::span<const std::uint8_t> kEgaVgaDriver{kEgaVga};
const std::span<const std::uint8_t> kHercDriver{kHerc};
const std::span<const std::uint8_t> kPc3270Driver{kPc3270};

}  // namespace glimtok::graphics::images
