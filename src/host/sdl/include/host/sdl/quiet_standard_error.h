#pragma once
// Standard error closed to the libraries while they start. SDL's drivers and
// the libraries under them (ALSA, sndio over ALSA, PipeWire's client, Wayland's
// client) print their own failures there, which are no lines of ours; what
// failed reaches the user, if at all, as our own line from SDL's error.

#include <string_view>

namespace glimtok::sdl {

class QuietStandardError {
 public:
  // Points descriptor 2 at /dev/null, until the last one that lives at once is gone
  // (made and ended on any thread). Our own lines go through write_standard_error.
  QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;
  // Gives descriptor 2 back.
  ~QuietStandardError();
};

// A line of ours on standard error from any thread, even while the libraries start (the
// window or the audio device opening): it goes where descriptor 2 went before.
void write_standard_error(std::string_view text);

}  // namespace glimtok::sdl
