#pragma once
// What a drawing should look like: the graphics library freshly opened on a recording host
// with the program's carried fonts and CGA driver, drawing over a copy of a picture.

#include <string_view>

#include "console/console.h"
#include "graphics/graph.h"
#include "machine/video.h"
#include "support/recording_host.h"

namespace glimtok::testing {

// A text as the program draws it with settextstyle, setcolor and outtextxy.
struct DrawnText {
  int font;
  int size;
  int colour;  // as set; 4 shows as 3
  int x;
  int y;
  std::string_view text;
};

class ReferenceDrawing {
 public:
  ReferenceDrawing();
  // Drawing goes on over a copy of the start's pixels.
  explicit ReferenceDrawing(const machine::VideoMemory& start);
  ReferenceDrawing(const ReferenceDrawing&) = delete;
  ReferenceDrawing& operator=(const ReferenceDrawing&) = delete;

  // Whether every image was registered under its own number and graphics opened.
  bool ready() const { return ready_; }

  graphics::Graph& graph() { return graph_; }
  // Valid while the drawing lives: copy it out of a temporary.
  const machine::VideoMemory& picture() const { return host_.machine.video; }

  ReferenceDrawing& text(const DrawnText& text);

  // How far the library advances over a text in a font and size.
  int text_width(int font, int size, std::string_view text);

 private:
  RecordingHost host_;
  console::Console console_{host_.machine};
  graphics::Graph graph_{host_.machine, console_};
  bool ready_ = false;
};

}  // namespace glimtok::testing
