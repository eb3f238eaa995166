/*
 * Measures title texts with the reference drawing, in a line's font and size.
 */
#include "title_screen.h"

#include "support/reference_drawing.h"

namespace glimtok::shelltest {

int TextWidth(const TitleLine& line, std::string_view text) {
  return testing::ReferenceDrawing().text_width(line.font, line.size, text);
}

}  // namespace glimtok::shelltest
