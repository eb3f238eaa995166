#pragma once
// A graphics library over a recording host, with the CGA driver registered,
// and helpers to look at the screen.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "graphics/driver_image.h"
#include "graphics/font_image.h"
#include "graphics/graph.h"
#include "machine/character_rom.h"
#include "support/recording_host.h"
#include "support/screen_compare.h"

namespace glimtok::graphics::testing {

using Screen = glimtok::testing::Pixels;
using glimtok::testing::DifferingPixels;
using glimtok::testing::SamePixels;

inline constexpr auto kCgaImage = make_driver_image("CGA");

class GraphTest : public ::testing::Test {
 protected:
  void open() {
    std::int16_t driver = kCgaDriver;
    std::int16_t mode = kCgaC3Mode;
    graph.initgraph(driver, mode, "");
    ASSERT_EQ(graph.graphresult(), grOk);
    ASSERT_TRUE(graph.is_open());
  }
  void register_cga() { ASSERT_EQ(graph.registerbgidriver(kCgaImage), kCgaDriver); }
  void SetUp() override {
    register_cga();
    open();
  }

  const Screen& screen() const { return host.machine.video.pixels; }
  int pixel(int x, int y) const { return host.machine.video.pixel(x, y); }
  void set_pixel(int x, int y, int color) {
    host.machine.video.pixel(x, y) = static_cast<std::uint8_t>(color);
  }

  glimtok::testing::RecordingHost host;
  console::Console console{host.machine};
  Graph graph{host.machine, console};
};

// Visits every screen pixel, stopping at the first failed assertion.
inline void for_each_pixel(const std::function<void(int x, int y)>& visit) {
  for (int y = 0; y < machine::kGraphicsHeight; ++y) {
    for (int x = 0; x < machine::kGraphicsWidth; ++x) {
      visit(x, y);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// The picture with a text drawn in the bitmap font at size n, its first cell at (x, y).
inline Screen with_bitmap(Screen picture, std::string_view text, int x, int y, int n, int color) {
  for (char c : text) {
    const auto& glyph = machine::kCharacterRom[static_cast<std::uint8_t>(c)];
    for (int row = 0; row < 8 * n; ++row) {
      for (int column = 0; column < 8 * n; ++column) {
        if ((glyph[row / n] >> (7 - column / n)) & 1) {
          picture[(y + row) * machine::kGraphicsWidth + x + column] =
              static_cast<std::uint8_t>(color);
        }
      }
    }
    x += 8 * n;
  }
  return picture;
}

inline StrokeOp move(int x, int y) {
  return {PenOp::Move, static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)};
}
inline StrokeOp draw(int x, int y) {
  return {PenOp::Draw, static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)};
}

// A stroked font whose characters not given are empty with advance 0.
inline std::vector<std::uint8_t> font_image(const std::string& name, int capital_height,
                                            int descender_depth,
                                            const std::map<char, Glyph>& glyphs) {
  StrokeFontData font;
  font.name = name;
  font.capital_height = static_cast<std::uint8_t>(capital_height);
  font.descender_depth = static_cast<std::uint8_t>(descender_depth);
  font.first_character = 32;
  font.glyphs.resize(127 - 32);
  for (const auto& [character, glyph] : glyphs) font.glyphs[character - 32] = glyph;
  return write_font_image(font);
}

}  // namespace glimtok::graphics::testing
