#pragma once
// What the window shows: the screen as video memory holds it, with the text
// cursor blinking, presented only when one of them changed or the window
// lost what it showed.

#include <array>
#include <cstdint>
#include <optional>

#include "host/picture/cursor_blink.h"
#include "host/sdl/window.h"
#include "machine/display.h"
#include "machine/video.h"

namespace glimtok::sdl {

class ScreenPresenter {
 public:
  using Clock = host::CursorBlink::Clock;

  explicit ScreenPresenter(const machine::VideoMemory& video) : video_(video) {}

  // Whether it presented.
  bool present_if_needed(Window& window, Clock::time_point now);
  // When the cursor next blinks; nothing in graphics mode.
  std::optional<Clock::time_point> next_blink(Clock::time_point now) const {
    return blink_.next_change(video_, now);
  }

 private:
  const machine::Picture& picture(bool cursor);

  const machine::VideoMemory& video_;
  host::CursorBlink blink_;
  host::ShownScreen shown_;
  // The picture with the cursor off and on, each made once per generation,
  // so that a blink renders nothing.
  struct RenderedPicture {
    std::uint64_t generation = 0;
    machine::Picture picture;
  };
  std::array<RenderedPicture, 2> pictures_;
};

}  // namespace glimtok::sdl
