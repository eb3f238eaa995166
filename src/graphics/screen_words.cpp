/*
 * Reports the words on the screen now and at the last key read, taking them from the text cells in
 * text mode and from the record of drawn texts otherwise. Changes compare the two, so key_read
 * must run at each read.
 */
#include "graphics/screen_words.h"

namespace glimtok::graphics {

std::vector<console::SaidText> ScreenWords::on_show() const {
  if (video_->mode == machine::VideoMode::Text80x25)
    return console::text_screen_rows(video_->cells);
  return console::in_reading_order(texts_.on_show());
}

std::vector<std::string> ScreenWords::lines() const {
  return console::said_lines(on_show());
}

std::vector<console::SaidText> ScreenWords::at_key_read() const {
  if (text_mode_at_key_read_) return console::text_screen_rows(cells_at_key_read_);
  return texts_.on_show_at_mark();
}

console::SaidChanges ScreenWords::changes_since_key_read() const {
  return console::said_changes(at_key_read(), on_show());
}

void ScreenWords::key_read() {
  // Marked in text mode too, since the mark also frees the records of texts that went.
  texts_.mark();
  text_mode_at_key_read_ = video_->mode == machine::VideoMode::Text80x25;
  if (text_mode_at_key_read_) cells_at_key_read_ = video_->cells;
}

}  // namespace glimtok::graphics
