#pragma once
// Pointing at the board: from the texts on show, the places where a click or a
// tap types a key. A single letter (a circle's) types it, and its whole circle
// is the target; a text that holds "<k>" (a menu line, "Press <x> to ...")
// types k, and the text's cell is the target. A shaded circle's letter is no
// longer on show, so it is no target. Places are in the picture's own pixels:
// 320x200 in graphics, 640x200 on the text screen.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "machine/video.h"
#include "words/said_text.h"

namespace glimtok::session {

struct PointerTarget {
  char key;  // as a person types it: a letter in small form
  int left;
  int top;
  int width;
  int height;
  bool round;  // the ellipse inside the box, not all of it

  // Whether the point, in the picture's pixels (their centres at +0.5), lies on it.
  bool holds(double x, double y) const;
  friend bool operator==(const PointerTarget&, const PointerTarget&) = default;
};

// The picture's size in the mode: the places' room.
struct PictureSize {
  int width;
  int height;
};
PictureSize picture_size(machine::VideoMode mode);

// As many as a screen can show, kept in place (the page's download counts every byte
// that a growing list would cost).
class PointerTargets {
 public:
  static constexpr std::size_t kMost = 32;
  void add(const PointerTarget& target) {
    if (count_ < kMost) targets_[count_++] = target;
  }
  const PointerTarget* begin() const { return targets_.data(); }
  const PointerTarget* end() const { return targets_.data() + count_; }
  std::size_t size() const { return count_; }
  operator std::span<const PointerTarget>() const { return {begin(), end()}; }  // NOLINT

 private:
  std::array<PointerTarget, kMost> targets_{};
  std::size_t count_ = 0;
};

PointerTargets pointer_targets(std::span<const words::SaidText> texts_on_show);

// The key of the first target that holds the point.
std::optional<char> key_at(std::span<const PointerTarget> targets, double x, double y);

}  // namespace glimtok::session
