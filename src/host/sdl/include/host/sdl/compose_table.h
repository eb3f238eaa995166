#pragma once
// The input method's table of compose sequences (dead keys, the Compose key).
// libX11 reads the locale's table, half a megabyte parsed a character at a
// time, when SDL opens its input method: a third of the game's start. The
// program reads ASCII characters only, so while SDL starts, the window system
// is pointed at a table of just the sequences that give one. A table the user
// chose (XCOMPOSEFILE, ~/.XCompose) is left to be read as it is.

#include <string_view>

namespace glimtok::sdl {

// The sequences whose result is a single ASCII character, in the window
// system's Compose format.
extern const std::string_view kAsciiComposeTable;

// Offers the table to whatever opens an input method during its lifetime; the
// environment is as it was again afterwards, for the processes the game starts.
class AsciiComposeTable {
 public:
  // `home`: the user's home folder, where a table of their own would be.
  explicit AsciiComposeTable(const char* home);
  AsciiComposeTable(const AsciiComposeTable&) = delete;
  AsciiComposeTable& operator=(const AsciiComposeTable&) = delete;
  ~AsciiComposeTable();

  // Whether the table is on offer (no table of the user's, and it could be made).
  bool offered() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

}  // namespace glimtok::sdl
