/*
 * Checks which number a font or driver image is registered under, which images are refused, and
 * what stays in force afterwards. A registration is judged by its return value, a positive number
 * or a negative code, and by graphresult; where more proof is needed the test opens graphics and
 * uses the number. The parameterized tests start from an image that registers when whole and
 * damage a copy of it in one way, so the damage alone accounts for the refusal.
 */
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "graph_fixture.h"
#include "graphics/stored_images.h"
#include "support/carried_fonts.h"

namespace glimtok::graphics::testing {
namespace {

class GraphRegistration : public GraphTest {
 protected:
  void SetUp() override {}
};

// Makes a whole font with one glyph, a bar of 21 units from the baseline up. The name is the only
// thing that varies, so differing results come from the name.
std::vector<std::uint8_t> sound_font(const std::string& name) {
  return font_image(name, 21, 7, {{'I', Glyph{10, {move(0, 0), draw(0, 21)}}}});
}

TEST_F(GraphRegistration, FontsAreNumberedByNameNotByOrder) {
  const auto gothic = sound_font("Gothic");
  const auto sans = sound_font("SansSerif");
  const auto small = sound_font("Small");
  const auto triplex = sound_font("Triplex");
  // Registered in the reverse of their numbers: numbers handed out in order would come back as 1,
  // 2, 3, 4.
  EXPECT_EQ(graph.registerbgifont(gothic), 4);
  EXPECT_EQ(graph.registerbgifont(sans), 3);
  EXPECT_EQ(graph.registerbgifont(small), 2);
  EXPECT_EQ(graph.registerbgifont(triplex), 1);
  EXPECT_EQ(graph.graphresult(), grOk);
}

TEST_F(GraphRegistration, DriversAreNumberedByTheirAdapters) {
  struct Case {
    std::span<const std::uint8_t> image;
    int number;
  };
  for (const Case& c :
       {Case{images::kAttDriver, 8}, Case{images::kCgaDriver, 1}, Case{images::kEgaVgaDriver, 9},
        Case{images::kHercDriver, 7}, Case{images::kPc3270Driver, 10}}) {
    EXPECT_EQ(graph.registerbgidriver(c.image), c.number);
  }
  EXPECT_EQ(graph.graphresult(), grOk);
}

// apply works in place and, in several cases, at fixed offsets, so it needs a copy of a whole
// image.
struct Damage {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> apply;
  friend void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }
};

// Every way a font image can come damaged, tried on a small font made here and on each
// font the program carries: registration refuses them all.
const Damage kFontDamages[] = {
    {"WrongMagic", [](auto& image) { image[0] = 'X'; }},
    {"WrongVersion", [](auto& image) { image[4] = 2; }},
    {"WrongName", [](auto& image) { image[6] = 'g'; }},
    {"WrongChecksum", [](auto& image) { image[28] ^= 1; }},
    {"FlippedBitInTheGlyphTable", [](auto& image) { image[kFontHeaderSize] ^= 0x01; }},
    {"FlippedBitMidBody", [](auto& image) { image[(kFontHeaderSize + image.size()) / 2] ^= 0x10; }},
    {"FlippedBitInTheLastStroke", [](auto& image) { image.back() ^= 0x40; }},
    {"OneByteShort", [](auto& image) { image.pop_back(); }},
    {"OneByteLong", [](auto& image) { image.push_back(0); }},
    {"CutBeforeTheChecksum", [](auto& image) { image.resize(20); }},
    {"CutInsideTheHeader", [](auto& image) { image.resize(kFontHeaderSize - 4); }},
    {"Empty", [](auto& image) { image.clear(); }},
};

// name becomes the first half of the test name, so it may hold letters, digits and underscores
// only. PrintTo keeps GoogleTest from printing the bytes of image.
struct FontImage {
  std::string name;
  std::vector<std::uint8_t> image;
  int number;  // the number it registers under when whole
  friend void PrintTo(const FontImage& font, std::ostream* out) { *out << font.name; }
};

// Copies the carried images into vectors, so damage does not reach the carried bytes. The made
// font is listed as Made but holds the name Gothic inside, hence its number.
std::vector<FontImage> font_images() {
  std::vector<FontImage> fonts = {{"Made", sound_font("Gothic"), GothicFont}};
  for (const auto& carried : glimtok::testing::kCarriedFonts) {
    fonts.push_back({std::string(carried.name),
                     {carried.image->begin(), carried.image->end()},
                     carried.number});
  }
  return fonts;
}

class GraphDamagedFont : public GraphRegistration,
                         public ::testing::WithParamInterface<std::tuple<FontImage, Damage>> {};

TEST_P(GraphDamagedFont, IsRefusedAsAnInvalidFontFile) {
  const auto& [font, damage] = GetParam();
  auto image = font.image;
  // Without this check a font that was unsound from the start would be refused too and pass.
  ASSERT_TRUE(read_font_image(image).has_value()) << "refused before it was damaged";
  damage.apply(image);
  EXPECT_EQ(graph.registerbgifont(image), grInvalidFont);
  const int code = graph.graphresult();
  EXPECT_EQ(code, grInvalidFont);
  EXPECT_EQ(graph.grapherrormsg(code), "Invalid font file ()");
  // Nothing was registered under the font's number.
  register_cga();
  // Needed because settextstyle on closed graphics ends the program instead of setting a result
  // code.
  open();
  graph.settextstyle(font.number, 0, 4);
  EXPECT_EQ(graph.graphresult(), grFontNotFound);
}

INSTANTIATE_TEST_SUITE_P(Damages, GraphDamagedFont,
                         ::testing::Combine(::testing::ValuesIn(font_images()),
                                            ::testing::ValuesIn(kFontDamages)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

TEST_F(GraphRegistration, AFontOfAnUnknownNameIsRefused) {
  // Built just as the accepted fonts are, so the name Courier is the reason for the refusal.
  const auto image = sound_font("Courier");
  EXPECT_EQ(graph.registerbgifont(image), grInvalidFont);
}

const Damage kDriverDamages[] = {
    {"magic", [](auto& image) { image[1] = 'X'; }},
    {"version", [](auto& image) { image[4] = 2; }},
    {"name", [](auto& image) { image[9] = 'X'; }},
    {"checksum", [](auto& image) { image[23] ^= 0x80; }},
    {"truncated", [](auto& image) { image.pop_back(); }},
    {"lengthened", [](auto& image) { image.push_back(0); }},
    {"empty", [](auto& image) { image.clear(); }},
};

class GraphDamagedDriver : public GraphRegistration,
                           public ::testing::WithParamInterface<Damage> {};

TEST_P(GraphDamagedDriver, IsRefusedAsAnInvalidDriverFile) {
  std::vector<std::uint8_t> image(images::kCgaDriver.begin(), images::kCgaDriver.end());
  GetParam().apply(image);
  EXPECT_EQ(graph.registerbgidriver(image), grInvalidDriver);
  const int code = graph.graphresult();
  EXPECT_EQ(code, grInvalidDriver);
  EXPECT_EQ(graph.grapherrormsg(code), "Invalid device driver file ()");
  // The driver is still missing when graphics are opened.
  std::int16_t driver = kCgaDriver;
  std::int16_t mode = kCgaC3Mode;
  graph.initgraph(driver, mode, "");
  EXPECT_EQ(driver, grFileNotFound);
}

INSTANTIATE_TEST_SUITE_P(Damages, GraphDamagedDriver, ::testing::ValuesIn(kDriverDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphRegistration, ADriverOfAnUnknownNameIsRefused) {
  constexpr auto vga = make_driver_image("VGA");
  EXPECT_EQ(graph.registerbgidriver(vga), grInvalidDriver);
}

TEST_F(GraphRegistration, DriversAreRefusedWhileGraphicsAreOpen) {
  register_cga();
  open();
  const int refused = graph.registerbgidriver(images::kHercDriver);
  // The code itself is left open: it must be negative and match graphresult. After closing, the
  // same image gets its number 7.
  EXPECT_LT(refused, 0);
  EXPECT_EQ(graph.graphresult(), refused);
  graph.closegraph();
  EXPECT_EQ(graph.registerbgidriver(images::kHercDriver), 7);
}

TEST_F(GraphRegistration, FontsMayBeRegisteredWhileGraphicsAreOpen) {
  register_cga();
  open();
  const auto image = sound_font("Small");
  EXPECT_EQ(graph.registerbgifont(image), SmallFont);
  graph.settextstyle(SmallFont, 0, 4);
  EXPECT_EQ(graph.graphresult(), grOk);
  // 21 + 7 units at size 4, which does not scale, give 28: the metrics come from the image, not
  // from the font's number.
  EXPECT_EQ(graph.textheight(), 28);
}

TEST_F(GraphRegistration, ARefusalLeavesEarlierRegistrationsInForce) {
  const auto triplex = sound_font("Triplex");
  ASSERT_EQ(graph.registerbgifont(triplex), TriplexFont);
  auto damaged = sound_font("Triplex");
  // A second image of the same name, so a refusal that still spoiled the stored font would show.
  damaged.back() ^= 1;
  EXPECT_EQ(graph.registerbgifont(damaged), grInvalidFont);
  register_cga();
  open();
  graph.settextstyle(TriplexFont, 0, 1);
  EXPECT_EQ(graph.graphresult(), grOk);
  // 28 units at size 1, a scale of 3/5, give 16.8, cut to 16. The bitmap font would be 8 high, so
  // the stroked font is in use.
  EXPECT_EQ(graph.textheight(), 16);
}

}  // namespace
}  // namespace glimtok::graphics::testing
