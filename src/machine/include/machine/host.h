#pragma once
// What the platform underneath the program must provide: presenting video
// memory, feeding keys, sounding the speaker and passing time. The program
// blocks only inside these calls, so a host presents and sleeps there.
//
// How a host ends the program: from inside any of these calls it throws
// ProgramExit, the same exception that the program's own halt throws. It
// unwinds the program to its entry, which returns the exit code; the host's
// main then silences the speaker, closes what it opened and exits with it.

#include <cstdint>
#include <string_view>

namespace glimtok::machine {

enum class Stream : std::uint8_t { Output, Error };

// The program ends here, with this exit code: thrown by halt and by a host.
struct ProgramExit {
  int exit_code;
};

// The exit code of a program ended from outside it: its window closed, a
// signal to end (SIGTERM, SIGHUP), its display gone; also Ctrl+Break's.
inline constexpr int kEndedFromOutsideExitCode = 255;

class Host {
 public:
  virtual ~Host() = default;

  // Blocks until the keyboard buffer holds a key or Ctrl+Break is pending.
  virtual void wait_for_key() = 0;
  // Called after each key read of the program (both reads of a key without a character).
  virtual void key_read() {}
  // Blocks for the given time; keys typed meanwhile go into the buffer.
  virtual void delay(std::uint32_t delay_ms) = 0;
  // The speaker's frequency has just changed.
  virtual void speaker_changed() = 0;
  // The graphics mode is about to be set; false when it cannot be shown (no memory, no display).
  virtual bool open_graphics() { return true; }
  // Writes bytes to standard output or error; false when the write failed.
  virtual bool write(Stream stream, std::string_view bytes) = 0;
  // Whether lines on standard output may carry terminal colour codes.
  virtual bool output_is_terminal() const { return false; }
};

}  // namespace glimtok::machine
