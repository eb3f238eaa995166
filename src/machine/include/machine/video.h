#pragma once
// Video memory of the two modes the program uses, and which one is shown.

#include <array>
#include <cstddef>
#include <cstdint>

namespace glimtok::machine {

enum class VideoMode : std::uint8_t {
  Text80x25,    // colour text, 80 columns
  Graphics320,  // CGA 320x200, four colours, palette 1
};

inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr std::size_t kGraphicsPixelCount = std::size_t{kGraphicsWidth} * kGraphicsHeight;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr std::uint8_t kDefaultTextAttribute = 0x07;  // light grey on black

struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kDefaultTextAttribute;

  friend bool operator==(const TextCell&, const TextCell&) = default;
};

using TextCells = std::array<TextCell, std::size_t{kTextColumns} * kTextRows>;

struct Cursor {
  int row = 0;     // 0..24
  int column = 0;  // 0..79
};

struct VideoMemory {
  VideoMode mode = VideoMode::Text80x25;
  // One colour number 0..3 per pixel, row by row.
  std::array<std::uint8_t, kGraphicsPixelCount> pixels{};
  TextCells cells{};
  Cursor cursor;
  // Bumped by every change a host would have to present; hosts compare it.
  std::uint64_t generation = 0;

  std::uint8_t& pixel(int x, int y) { return pixels[y * kGraphicsWidth + x]; }
  std::uint8_t pixel(int x, int y) const { return pixels[y * kGraphicsWidth + x]; }
  TextCell& cell(int row, int column) { return cells[row * kTextColumns + column]; }
  const TextCell& cell(int row, int column) const { return cells[row * kTextColumns + column]; }
  void touch() { ++generation; }

  // Setting a mode clears its memory, as the BIOS mode set does.
  void set_mode(VideoMode new_mode) {
    mode = new_mode;
    pixels.fill(0);
    cells.fill(TextCell{});
    cursor = {};
    touch();
  }
};

}  // namespace glimtok::machine
