#pragma once
// Standard error closed to the libraries while they start. SDL's drivers and
// the libraries under them (ALSA, sndio over ALSA, PipeWire's client, Wayland's
// client) print their own failures there, which are no lines of ours; what
// failed reaches the user, if at all, as our own line from SDL's error.

namespace glimtok::sdl {

class QuietStandardError {
 public:
  // Points descriptor 2 at /dev/null. Only the host writes there, and it
  // does not while this lives, but for a line of its own while it waits for
  // the audio device to open.
  QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;
  // Gives descriptor 2 back.
  ~QuietStandardError();

 private:
  int saved_ = -1;
};

}  // namespace glimtok::sdl
