#pragma once
// What the screen says, for a host: in graphics the texts on show, on the text
// screen its non-blank rows; in reading order, and what changed since the
// program's last key read. A host keeps one, hands it to the program's run and
// asks it whenever it likes, also after the run.

#include <string>
#include <vector>

#include "machine/video.h"
#include "words/said_text.h"

namespace glimtok::words {

class ScreenWords : public KeyReadWatcher {
 public:
  // The texts on show in reading order.
  std::vector<SaidText> on_show() const;
  // The same, one string per line, texts on one line joined by a blank.
  std::vector<std::string> lines() const;
  // What appeared and what went since the last key read (all of it before the first).
  SaidChanges changes_since_key_read() const;

  void key_read() final;

 protected:
  explicit ScreenWords(const machine::VideoMemory& video) : video_(&video) {}
  ScreenWords(const ScreenWords&) = default;
  ScreenWords& operator=(const ScreenWords&) = default;
  ~ScreenWords() = default;

 private:
  // The drawing library's record of the texts it drew: those on show now and at
  // the last mark, which each key read sets.
  virtual std::vector<SaidText> drawn_on_show() const = 0;
  virtual std::vector<SaidText> drawn_at_mark() const = 0;
  virtual void mark_drawn() = 0;

  std::vector<SaidText> at_key_read() const;

  const machine::VideoMemory* video_;
  // What the text screen held at the last key read, when it was shown then.
  bool text_mode_at_key_read_ = true;
  machine::TextCells cells_at_key_read_{};
};

}  // namespace glimtok::words
