// A carried font image that has been damaged in any way is refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "fonts/carried_fonts.h"

namespace glimtok::fonts::testing {
namespace {

using Image = std::vector<std::uint8_t>;

// One way to spoil an image: apply changes a valid copy in place, and name becomes part of the
// test's name.
struct Damage {
  std::string name;
  std::function<void(Image&)> apply;
};

// The flipped bits sit right after the header, halfway between the header's end and the image's
// end, and in the last byte. The other entries change the first byte or the length, in both
// directions.
const Damage kDamages[] = {
    {"FlippedBitInTheGlyphTable", [](Image& image) { image[graphics::kFontHeaderSize] ^= 0x01; }},
    {"FlippedBitMidBody",
     [](Image& image) { image[(graphics::kFontHeaderSize + image.size()) / 2] ^= 0x10; }},
    {"FlippedBitInTheLastStroke", [](Image& image) { image.back() ^= 0x80; }},
    {"WrongMagic", [](Image& image) { image[0] = 'X'; }},
    {"OneByteShort", [](Image& image) { image.pop_back(); }},
    {"CutInsideTheHeader", [](Image& image) { image.resize(graphics::kFontHeaderSize - 4); }},
    {"OneByteLong", [](Image& image) { image.push_back(0); }},
};

// Four fonts combined with seven damages give 28 cases.
class DamagedFontImage : public ::testing::TestWithParam<std::tuple<CarriedFont, Damage>> {};

TEST_P(DamagedFontImage, IsRefused) {
  const auto& [font, damage] = GetParam();
  // Works on a copy, because the carried bytes are read-only and shared by the other cases.
  Image image(font.image->begin(), font.image->end());
  // The intact copy must be accepted first, otherwise the refusal below would prove nothing about
  // the damage.
  ASSERT_TRUE(graphics::read_font_image(image).has_value());
  damage.apply(image);
  EXPECT_FALSE(graphics::read_font_image(image).has_value());
}

INSTANTIATE_TEST_SUITE_P(Fonts, DamagedFontImage,
                         ::testing::Combine(::testing::ValuesIn(kCarriedFonts),
                                            ::testing::ValuesIn(kDamages)),
                         [](const auto& info) {
                           // Gives names such as Triplex_WrongMagic; GoogleTest allows only
                           // letters, digits and underscores here.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace glimtok::fonts::testing
