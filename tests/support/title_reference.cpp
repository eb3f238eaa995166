#include "support/title_reference.h"

#include <gtest/gtest.h>

#include "support/reference_drawing.h"

namespace glimtok::testing {

machine::VideoMemory ReferenceTitle() {
  return TitleWithFirstLine(kTitleLines.front().colour);
}

machine::VideoMemory TitleWithFirstLine(int colour) {
  ReferenceDrawing drawing;
  for (const TitleLine& line : kTitleLines) {
    // The address tells which line is first, so the loop must go by reference.
    const int line_colour = &line == &kTitleLines.front() ? colour : line.colour;
    drawing.text({line.font, line.size, line_colour, line.x, line.y, line.text});
  }
  machine::VideoMemory title = drawing.picture();
  int lit = 0;
  for (int y = kTitleLines.front().y; y < kTitleLines.front().band_end; ++y) {
    for (int x = 0; x < machine::kGraphicsWidth; ++x) lit += title.pixel(x, y) == colour;
  }
  EXPECT_GT(lit, 0) << "line 1 of the title shows nothing in colour " << colour;
  return title;
}

}  // namespace glimtok::testing
