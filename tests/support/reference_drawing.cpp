/*
 * Opens graphics on a recording host and draws texts there as a reference. Fonts and driver are
 * registered before initgraph, and ready_ sums up the outcome. The constructor with a start
 * picture delegates to the default one and copies the pixels last, so opening graphics cannot
 * disturb them.
 */
#include "support/reference_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/stored_images.h"
#include "support/carried_fonts.h"

namespace glimtok::testing {
ReferenceDrawing::ReferenceDrawing() {
  bool registered = true;
  for (const CarriedFont& font : kCarriedFonts) {
    const int number = graph_.registerbgifont(*font.image);
    // Fatal assertions cannot be used in a constructor, so a mismatch is only recorded here and
    // ready() lets the test decide to stop.
    EXPECT_EQ(number, font.number) << font.name << " was refused or renumbered";
    registered = registered && number == font.number;
  }
  const int driver_number = graph_.registerbgidriver(graphics::images::kCgaDriver);
  EXPECT_EQ(driver_number, graphics::kCgaDriver) << "the carried CGA driver was refused";
  std::int16_t driver = graphics::kCgaDriver;
  std::int16_t mode = graphics::kCgaC3Mode;
  graph_.initgraph(driver, mode, "");
  const int opened = graph_.graphresult();
  EXPECT_EQ(opened, graphics::grOk);
  EXPECT_TRUE(graph_.is_open());
  ready_ = registered && driver_number == graphics::kCgaDriver && opened == graphics::grOk &&
           graph_.is_open();
}

ReferenceDrawing::ReferenceDrawing(const machine::VideoMemory& start) : ReferenceDrawing() {
  host_.machine.video.pixels = start.pixels;
}

ReferenceDrawing& ReferenceDrawing::text(const DrawnText& text) {
  graph_.settextstyle(text.font, 0, text.size);
  graph_.setcolor(text.colour);
  graph_.outtextxy(text.x, text.y, text.text);
  return *this;
}

int ReferenceDrawing::text_width(int font, int size, std::string_view text) {
  // This style stays set on the graph; text() is unaffected because it sets its own each time.
  graph_.settextstyle(font, 0, size);
  return graph_.textwidth(text);
}

}  // namespace glimtok::testing
