/*
 * Encodes a stroked font into its stored image and checks such an image for reading in place. The
 * writer computes the full size first, fills the header, then the glyph table and ops side by
 * side, and adds the checksum last. The reader tests header, name, sizes and checksum before it
 * walks the table and ops. The view it returns points into the caller's bytes, so the image must
 * outlive the view.
 */
#include "graphics/font_image.h"

#include <algorithm>
#include <cstring>

#include "bytes/fnv1a.h"
#include "bytes/little_endian.h"

namespace glimtok::graphics {
namespace {

using bytes::read_le16;
using bytes::read_le32;
using bytes::write_le16;
using bytes::write_le32;

constexpr std::array<std::string_view, 4> kKnownFonts = {"Triplex", "Small", "SansSerif", "Gothic"};

}  // namespace

// The end is exclusive: first character 32 with 95 glyphs covers 32 to 126.
bool StrokeFontView::has_glyph(std::uint8_t character) const {
  return character >= first_character_ && character < first_character_ + glyph_count_;
}

int StrokeFontView::advance(std::uint8_t character) const {
  if (!has_glyph(character)) return 0;
  // The stored byte is signed, so 0xFF reads as -1.
  return static_cast<std::int8_t>(glyph_entry(character)[4]);
}

std::vector<std::uint8_t> write_font_image(const StrokeFontData& font) {
  std::size_t op_count = 0;
  for (const Glyph& glyph : font.glyphs) op_count += glyph.ops.size();
  const std::size_t table_size = font.glyphs.size() * kGlyphEntrySize;
  const std::size_t body_size = table_size + op_count * kOpSize;
  std::vector<std::uint8_t> out(kFontHeaderSize + body_size, 0);

  std::copy(kFontMagic.begin(), kFontMagic.end(), out.begin());
  write_le16(out, 4, kFontVersion);
  // Longer names are cut to 12 bytes; shorter ones keep the NULs of the zero-filled buffer.
  std::copy_n(font.name.begin(), std::min(font.name.size(), kFontNameSize), out.begin() + 6);
  out[18] = font.capital_height;
  out[19] = font.descender_depth;
  out[20] = font.first_character;
  // The count has one byte, so a font may have at most 255 glyphs.
  out[21] = static_cast<std::uint8_t>(font.glyphs.size());
  write_le32(out, 24, static_cast<std::uint32_t>(body_size));

  std::size_t entry = kFontHeaderSize;
  std::size_t op_at = kFontHeaderSize + table_size;
  std::size_t op_index = 0;
  for (const Glyph& glyph : font.glyphs) {
    // This index counts ops, not bytes: after a first glyph of 5 ops the second starts at op 5,
    // which is byte 15 of the ops.
    write_le16(out, entry, static_cast<std::uint16_t>(op_index));
    write_le16(out, entry + 2, static_cast<std::uint16_t>(glyph.ops.size()));
    out[entry + 4] = static_cast<std::uint8_t>(glyph.advance);
    entry += kGlyphEntrySize;
    for (const StrokeOp& op : glyph.ops) {
      out[op_at] = static_cast<std::uint8_t>(op.kind);
      out[op_at + 1] = static_cast<std::uint8_t>(op.x);
      out[op_at + 2] = static_cast<std::uint8_t>(op.y);
      op_at += kOpSize;
      ++op_index;
    }
  }
  // Covers table and ops, so it has to follow the loop that writes them.
  write_le32(out, 28, bytes::fnv1a(std::span(out).subspan(kFontHeaderSize)));
  return out;
}

std::optional<StrokeFontView> read_font_image(std::span<const std::uint8_t> image) {
  if (image.size() < kFontHeaderSize) return std::nullopt;
  if (!std::equal(kFontMagic.begin(), kFontMagic.end(), image.begin())) return std::nullopt;
  if (read_le16(image, 4) != kFontVersion) return std::nullopt;

  const auto* name_bytes = reinterpret_cast<const char*>(image.data() + 6);
  std::string_view name(name_bytes, strnlen(name_bytes, kFontNameSize));
  if (std::find(kKnownFonts.begin(), kKnownFonts.end(), name) == kKnownFonts.end()) {
    return std::nullopt;
  }
  const std::size_t body_size = read_le32(image, 24);
  // The subtraction cannot wrap, as the image is known to hold a full header.
  if (image.size() - kFontHeaderSize != body_size) return std::nullopt;
  auto body = image.subspan(kFontHeaderSize);
  if (bytes::fnv1a(body) != read_le32(image, 28)) return std::nullopt;

  StrokeFontView view;
  view.name_ = name;
  view.capital_height_ = image[18];
  view.descender_depth_ = image[19];
  view.first_character_ = image[20];
  view.glyph_count_ = image[21];
  const std::size_t table_size = view.glyph_count_ * kGlyphEntrySize;
  // The table must fit before its size is subtracted. A body of 21 bytes with 2 glyphs leaves 21 -
  // 12 = 9 bytes, or 3 ops.
  if (body_size < table_size || (body_size - table_size) % kOpSize != 0) return std::nullopt;
  view.table_ = body.first(table_size);
  view.ops_ = body.subspan(table_size);
  const std::size_t total_ops = view.ops_.size() / kOpSize;
  for (int g = 0; g < view.glyph_count_; ++g) {
    auto entry = view.table_.subspan(g * kGlyphEntrySize, kGlyphEntrySize);
    std::size_t first = read_le16(entry, 0);
    std::size_t count = read_le16(entry, 2);
    // for_each_op takes its subspans without a bounds check and relies on this one.
    if (first + count > total_ops) return std::nullopt;
  }
  for (std::size_t i = 0; i < total_ops; ++i) {
    if (view.ops_[i * kOpSize] > static_cast<std::uint8_t>(PenOp::Draw)) return std::nullopt;
  }
  return view;
}

}  // namespace glimtok::graphics
