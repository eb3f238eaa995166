#include "words/screen_words.h"

namespace glimtok::words {

std::vector<SaidText> ScreenWords::on_show() const {
  if (video_->mode == machine::VideoMode::Text80x25) return text_screen_rows(video_->cells);
  return in_reading_order(drawn_on_show());
}

std::vector<std::string> ScreenWords::lines() const {
  return said_lines(on_show());
}

std::vector<SaidText> ScreenWords::at_key_read() const {
  if (text_mode_at_key_read_) return text_screen_rows(cells_at_key_read_);
  return drawn_at_mark();
}

SaidChanges ScreenWords::changes_since_key_read() const {
  return said_changes(at_key_read(), on_show());
}

void ScreenWords::key_read() {
  mark_drawn();
  text_mode_at_key_read_ = video_->mode == machine::VideoMode::Text80x25;
  if (text_mode_at_key_read_) cells_at_key_read_ = video_->cells;
}

}  // namespace glimtok::words
