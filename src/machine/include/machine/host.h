#pragma once
// What the platform underneath the program must provide: presenting video
// memory, feeding keys, sounding the speaker and passing time. The program
// blocks only inside these calls, so a host presents and sleeps there.

#include <cstdint>
#include <string_view>

namespace glimtok::machine {

enum class Stream : std::uint8_t { Output, Error };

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
