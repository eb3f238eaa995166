/*
 * Presents the screen to the window when it has changed, keeping one rendered picture with the
 * cursor and one without, so that a blink alone renders nothing again.
 */
#include "host/sdl/screen_presenter.h"

namespace glimtok::sdl {

const machine::Picture& ScreenPresenter::picture(bool cursor) {
  auto& rendered = pictures_[cursor ? 1 : 0];
  if (rendered.generation != video_.generation || rendered.picture.rgb.empty()) {
    machine::render_picture_into(video_, cursor, rendered.picture);
    rendered.generation = video_.generation;
  }
  return rendered.picture;
}

bool ScreenPresenter::present_if_needed(Window& window, Clock::time_point now) {
  const bool cursor = blink_.shown(video_, now);
  // The window can need presenting though the screen is unchanged.
  if (shown_.shows(video_, cursor) && !window.needs_present()) return false;
  window.present(picture(cursor));
  shown_.showed(video_, cursor);
  return true;
}

}  // namespace glimtok::sdl
