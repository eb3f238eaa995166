#pragma once
// What the screen says, for a host: in graphics the texts on show, on the text
// screen its non-blank rows; in reading order, and what changed since the
// program's last key read. A host makes one, hands it to the program's run and
// asks it whenever it likes, also after the run.

#include <string>
#include <vector>

#include "console/said_text.h"
#include "graphics/texts_on_show.h"
#include "machine/video.h"

namespace glimtok::graphics {

class ScreenWords final : public console::KeyReadWatcher {
 public:
  explicit ScreenWords(const machine::VideoMemory& video) : video_(&video) {}

  // The texts on show in reading order.
  std::vector<console::SaidText> on_show() const;
  // The same, one string per line, texts on one line joined by a blank.
  std::vector<std::string> lines() const;
  // What appeared and what went since the last key read (all of it before the first).
  console::SaidChanges changes_since_key_read() const;

  void key_read() override;

  // The graphics library's side.
  TextsOnShow& texts() { return texts_; }

 private:
  std::vector<console::SaidText> at_key_read() const;

  const machine::VideoMemory* video_;
  TextsOnShow texts_;
  // What the text screen held at the last key read, when it was shown then.
  bool text_mode_at_key_read_ = true;
  machine::TextCells cells_at_key_read_{};
};

}  // namespace glimtok::graphics
