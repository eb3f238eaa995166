#pragma once
// Our stored form of a stroked font, as carried in the program and checked
// by registration.
//
// Header, 32 bytes, little-endian:
//   0  magic "GTFN"            4  version (u16) = 1
//   6  name, 12 bytes, NUL-padded ("Triplex", "Small", "SansSerif", "Gothic")
//   18 capital height (u8)     19 descender depth (u8), in font units
//   20 first character (u8)    21 glyph count (u8)
//   22 reserved (u16) = 0      24 body size in bytes (u32)
//   28 checksum (u32): FNV-1a of the body
// Body:
//   glyph table, glyph count entries of 6 bytes:
//     first op (u16, index into the ops), op count (u16), advance (i8), reserved (u8)
//   ops, 3 bytes each: kind (u8: 0 move, 1 draw), x (i8), y (i8)
//   in font units from the glyph's origin on the baseline, y upwards.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/little_endian.h"

namespace glimtok::graphics {

inline constexpr std::array<char, 4> kFontMagic = {'G', 'T', 'F', 'N'};
inline constexpr std::uint16_t kFontVersion = 1;
inline constexpr std::size_t kFontHeaderSize = 32;
inline constexpr std::size_t kFontNameSize = 12;
inline constexpr std::size_t kGlyphEntrySize = 6;
inline constexpr std::size_t kOpSize = 3;

enum class PenOp : std::uint8_t { Move = 0, Draw = 1 };

struct StrokeOp {
  PenOp kind;
  std::int8_t x;
  std::int8_t y;
};

struct Glyph {
  std::int8_t advance = 0;
  std::vector<StrokeOp> ops;
};

// A font as the converter builds it, before encoding.
struct StrokeFontData {
  std::string name;
  std::uint8_t capital_height = 0;
  std::uint8_t descender_depth = 0;
  std::uint8_t first_character = 32;
  std::vector<Glyph> glyphs;  // one per character from first_character on
};

// A checked image, read in place: registration keeps a reference, copies nothing.
class StrokeFontView {
 public:
  std::string_view name() const { return name_; }
  int capital_height() const { return capital_height_; }
  int descender_depth() const { return descender_depth_; }
  bool has_glyph(std::uint8_t character) const;
  int advance(std::uint8_t character) const;
  // Calls visit(PenOp, x, y) for each op of the character's glyph.
  template <typename Visit>
  void for_each_op(std::uint8_t character, Visit&& visit) const {
    if (!has_glyph(character)) return;
    auto entry = glyph_entry(character);
    const std::size_t first = bytes::read_le16(entry, 0);
    const std::size_t count = bytes::read_le16(entry, 2);
    for (std::size_t i = first; i < first + count; ++i) {
      auto op = ops_.subspan(i * kOpSize, kOpSize);
      visit(static_cast<PenOp>(op[0]), static_cast<std::int8_t>(op[1]),
            static_cast<std::int8_t>(op[2]));
    }
  }

 private:
  friend std::optional<StrokeFontView> read_font_image(std::span<const std::uint8_t> image);
  std::span<const std::uint8_t> glyph_entry(std::uint8_t character) const {
    return table_.subspan((character - first_character_) * kGlyphEntrySize, kGlyphEntrySize);
  }

  std::string_view name_;
  int capital_height_ = 0;
  int descender_depth_ = 0;
  int first_character_ = 0;
  int glyph_count_ = 0;
  std::span<const std::uint8_t> table_;
  std::span<const std::uint8_t> ops_;
};

// Encodes a font into an image.
std::vector<std::uint8_t> write_font_image(const StrokeFontData& font);

// Checks an image: magic, version, name, sizes, checksum and every op in bounds.
std::optional<StrokeFontView> read_font_image(std::span<const std::uint8_t> image);

}  // namespace glimtok::graphics
