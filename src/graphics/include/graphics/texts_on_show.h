#pragma once
// The graphics library's record of the texts on show: each drawn text with the
// pixels it set, until a later drawing changes one of them. Which pixel
// belongs to which text is kept in a map beside video memory, so a drawing
// pays one look-up for each pixel it changes and nothing more.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "machine/video.h"
#include "words/said_text.h"

namespace glimtok::graphics {

// How a text was drawn: what makes a second drawing the same text over itself.
struct TextDrawing {
  std::string_view text;  // as drawn, blanks and all
  int x;
  int y;
  int font;
  int size;
  int color;
  std::uint32_t font_image;  // which registration of the font drew it
};

class TextsOnShow {
 public:
  TextsOnShow();

  // Whether this very text, drawn alike at the same place, is on show.
  bool showing(const TextDrawing& drawing) const;
  // A text is being drawn: the pixels claimed until finish_text are its own.
  // `said` stands at the drawing's place in its font, size and colour.
  void begin_text(const TextDrawing& drawing, words::SaidText said);
  bool drawing() const { return drawing_ != kNobody; }
  void claim(int pixel) {
    Owner& owner = owners_[static_cast<std::size_t>(pixel)];
    if (owner == drawing_) return;
    if (owner != kNobody) return claim_shared(static_cast<std::size_t>(pixel));
    owner = drawing_;
    claimed_ = true;
  }
  // Somewhere inside this rectangle lie the pixels that the text being drawn claims.
  void reach(int x1, int y1, int x2, int y2) {
    box_.left = std::min({box_.left, x1, x2});
    box_.right = std::max({box_.right, x1, x2});
    box_.top = std::min({box_.top, y1, y2});
    box_.bottom = std::max({box_.bottom, y1, y2});
  }
  // A text that set no pixel says nothing and is not kept.
  void finish_text();

  // Whether a drawing that changes this pixel takes a text off show.
  bool owned(int pixel) const { return owners_[static_cast<std::size_t>(pixel)] != kNobody; }
  // The same for a run of pixels along a row, eight at a time.
  bool any_owned(int first, int count) const {
    if (map_blank_) return false;
    const Owner* run = owners_.data() + first;
    std::uint64_t any = 0;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, run + i, sizeof eight);
      any |= eight;
    }
    for (; i < count; ++i) any |= run[i];
    return any != kNobody;
  }
  void take_off(int pixel);
  // The mode was set, which cleared every pixel.
  void forget_all();

  // The program read a key: what is on show now is what was on show at the mark.
  void mark();
  std::vector<words::SaidText> on_show() const;
  std::vector<words::SaidText> on_show_at_mark() const;

 private:
  // One byte a pixel keeps the map small; a program with more texts on show at
  // once than that leaves the rest unsaid.
  using Owner = std::uint8_t;
  static constexpr Owner kNobody = 0;
  static constexpr Owner kShared = 0xFF;  // set by several texts, listed in shared_
  static constexpr std::size_t kMostTexts = kShared - 1;

  struct Box {
    int left = machine::kGraphicsWidth;
    int top = machine::kGraphicsHeight;
    int right = -1;
    int bottom = -1;
  };
  enum class State : std::uint8_t { Free, Drawing, Alive, Gone };
  struct Record {
    words::SaidText said;
    std::string text;  // as drawn, at said.left, said.top
    std::uint32_t font_image = 0;
    Box box;                        // around the pixels it set
    std::uint64_t drawn_after = 0;  // this many marks

    State state = State::Free;

    bool is(const TextDrawing& drawing) const;
  };
  struct SharedPixel {
    std::size_t pixel;
    Owner owner;
  };

  void claim_shared(std::size_t pixel);
  void remove(Owner owner);
  void leave_shared(std::size_t pixel, Owner owner);
  void went(Owner owner);
  bool on_show_at_mark(const Record& record) const;

  std::vector<Owner> owners_;  // by pixel
  bool map_blank_ = true;      // no pixel claimed since the map was last cleared
  std::vector<SharedPixel> shared_;
  std::vector<Record> records_;  // by owner - 1
  std::vector<Owner> free_;
  // Gone since the last mark: kept until the next, to tell what was on show at it.
  std::vector<Owner> gone_;
  Owner drawing_ = kNobody;
  Box box_;  // of the text being drawn
  bool claimed_ = false;
  std::uint64_t marks_ = 0;
};

}  // namespace glimtok::graphics
