#pragma once
// What the screen says, as words with their places: the texts on show in the
// order a person reads them, and what changed between two moments. Hosts use
// it for players who cannot see the screen and for golden checks; the program
// never sees it.

#include <string>
#include <string_view>
#include <vector>

#include "machine/video.h"

namespace glimtok::words {

// A text on show: its words and the cell it stands in, in the mode's pixels
// (a text-screen row is 8 pixels tall and each character 8 wide).
struct SaidText {
  std::string words;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int font = 0;
  int size = 1;
  int color = 0;

  friend bool operator==(const SaidText&, const SaidText&) = default;
};

struct SaidChanges {
  std::vector<SaidText> appeared;  // in reading order
  std::vector<SaidText> went;      // in reading order

  bool empty() const { return appeared.empty() && went.empty(); }
  friend bool operator==(const SaidChanges&, const SaidChanges&) = default;
};

// The words of a drawn or written text: blanks around them dropped, and a
// character outside printable ASCII said as '?'.
std::string said_words(std::string_view text);

// Top to bottom, then left to right. A text whose cell begins above the bottom
// of the cell that starts a line stands on that line.
std::vector<SaidText> in_reading_order(std::vector<SaidText> texts);
// Each line's words joined by a blank.
std::vector<std::string> said_lines(const std::vector<SaidText>& texts);
// All of them in one sentence: the lines joined by a blank.
std::string said_sentence(const std::vector<SaidText>& texts);

// What is in after but not in before, and what is in before but not in after.
SaidChanges said_changes(const std::vector<SaidText>& before, const std::vector<SaidText>& after);

// The text screen's non-blank rows, top to bottom.
std::vector<SaidText> text_screen_rows(const machine::TextCells& cells);

// Told of every key read of the program, as it happens.
class KeyReadWatcher {
 public:
  virtual void key_read() = 0;

 protected:
  ~KeyReadWatcher() = default;
};

}  // namespace glimtok::words
