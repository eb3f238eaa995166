#pragma once
// What the screen says, read from the graphics library's texts on show: the
// words a host keeps and hands to the program's run.

#include <vector>

#include "graphics/texts_on_show.h"
#include "machine/video.h"
#include "words/screen_words.h"

namespace glimtok::graphics {

class DrawnWords final : public words::ScreenWords {
 public:
  explicit DrawnWords(const machine::VideoMemory& video) : ScreenWords(video) {}

  // The graphics library's side.
  TextsOnShow& texts() { return texts_; }

 private:
  std::vector<words::SaidText> drawn_on_show() const override { return texts_.on_show(); }
  std::vector<words::SaidText> drawn_at_mark() const override { return texts_.on_show_at_mark(); }
  void mark_drawn() override { texts_.mark(); }

  TextsOnShow texts_;
};

}  // namespace glimtok::graphics
