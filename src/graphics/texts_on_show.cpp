#include "graphics/texts_on_show.h"

#include <algorithm>
#include <cstring>

#include "row_scan.h"

namespace glimtok::graphics {
namespace {

constexpr int kWidth = machine::kGraphicsWidth;

// The owner gone from a row of its box, eight pixels at a time (nobody is 0).
void clear_owner(std::uint8_t* row, int left, int right, std::uint8_t owner) {
  int x = left;
  for (; x + 7 <= right; x += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, row + x, sizeof eight);
    const std::uint64_t owned = row_scan_detail::matching(eight, owner, true);
    eight &= ~((owned >> 7) * 0xFF);
    std::memcpy(row + x, &eight, sizeof eight);
  }
  for (; x <= right; ++x) row[x] = row[x] == owner ? 0 : row[x];
}

}  // namespace

TextsOnShow::TextsOnShow() : owners_(machine::kGraphicsPixelCount, kNobody) {}

bool TextsOnShow::Record::is(const TextDrawing& drawing) const {
  return said.left == drawing.x && said.top == drawing.y && said.font == drawing.font &&
         said.size == drawing.size && said.color == drawing.color &&
         font_image == drawing.font_image && text == drawing.text;
}

bool TextsOnShow::showing(const TextDrawing& drawing) const {
  return std::any_of(records_.begin(), records_.end(), [&](const Record& record) {
    return record.state == State::Alive && record.is(drawing);
  });
}

void TextsOnShow::begin_text(const TextDrawing& drawing, words::SaidText said) {
  Owner owner;
  if (!free_.empty()) {
    owner = free_.back();
    free_.pop_back();
  } else if (records_.size() < kMostTexts) {
    records_.emplace_back();
    owner = static_cast<Owner>(records_.size());
  } else {
    return;  // more texts on show than the map tells apart: this one goes unsaid
  }
  Record& record = records_[owner - 1];
  record.said = std::move(said);
  record.text.assign(drawing.text);
  record.font_image = drawing.font_image;
  record.drawn_after = marks_;
  record.state = State::Drawing;
  drawing_ = owner;
  box_ = Box{};
  claimed_ = false;
}

// Reached when the pixel already belongs to another text. The first overlap lists both the old
// owner and the new one; later ones add only the new one, and only once, because strokes of one
// text may cross the same pixel repeatedly.
void TextsOnShow::claim_shared(std::size_t pixel) {
  Owner& owner = owners_[pixel];
  claimed_ = true;
  if (owner == kShared) {
    const bool listed = std::any_of(shared_.begin(), shared_.end(), [&](const SharedPixel& s) {
      return s.pixel == pixel && s.owner == drawing_;
    });
    if (!listed) shared_.push_back({pixel, drawing_});
    return;
  }
  shared_.push_back({pixel, owner});
  shared_.push_back({pixel, drawing_});
  owner = kShared;
}

void TextsOnShow::finish_text() {
  if (drawing_ == kNobody) return;
  Record& record = records_[drawing_ - 1];
  if (!claimed_) {
    // This text was never on show, so its number need not wait for a mark.
    record.state = State::Free;
    free_.push_back(drawing_);
  } else {
    // Only pixels on the screen are claimed.
    record.box = {std::max(box_.left, 0), std::max(box_.top, 0),
                  std::min(box_.right, machine::kGraphicsWidth - 1),
                  std::min(box_.bottom, machine::kGraphicsHeight - 1)};
    record.state = State::Alive;
    map_blank_ = false;
  }
  drawing_ = kNobody;
}

// The pixel must have an owner, as number 0 has no record.
void TextsOnShow::take_off(int pixel) {
  const auto at = static_cast<std::size_t>(pixel);
  const Owner owner = owners_[at];
  if (owner != kShared) return remove(owner);
  // The owners are copied out first because remove erases from shared_, which would upset a loop
  // over it.
  std::vector<Owner> owners;
  for (const SharedPixel& shared : shared_) {
    if (shared.pixel == at) owners.push_back(shared.owner);
  }
  for (Owner each : owners) remove(each);
}

void TextsOnShow::remove(Owner owner) {
  const Box box = records_[owner - 1].box;
  for (int y = box.top; y <= box.bottom; ++y) {
    Owner* row = owners_.data() + static_cast<std::ptrdiff_t>(y) * kWidth;
    clear_owner(row, box.left, box.right, owner);
  }
  if (shared_.empty()) return went(owner);
  std::vector<std::size_t> pixels;
  for (const SharedPixel& shared : shared_) {
    if (shared.owner == owner) pixels.push_back(shared.pixel);
  }
  for (std::size_t pixel : pixels) leave_shared(pixel, owner);
  went(owner);
}

void TextsOnShow::leave_shared(std::size_t pixel, Owner owner) {
  std::erase_if(shared_,
                [&](const SharedPixel& s) { return s.pixel == pixel && s.owner == owner; });
  const auto count = std::count_if(shared_.begin(), shared_.end(),
                                   [&](const SharedPixel& s) { return s.pixel == pixel; });
  // A listed pixel has at least two entries. If texts 3 and 5 share it and 3 leaves, one entry
  // remains: the map takes 5 and the entry is erased. With two or more left it stays kShared.
  if (count > 1) return;
  Owner& at = owners_[pixel];
  at = kNobody;
  if (count == 0) return;
  const auto last = std::find_if(shared_.begin(), shared_.end(),
                                 [&](const SharedPixel& s) { return s.pixel == pixel; });
  at = last->owner;
  shared_.erase(last);
}

// A text that went stays in its record until the next mark, so that what was
// on show at the last one can still be told; its owner number waits as long.
void TextsOnShow::went(Owner owner) {
  Record& record = records_[owner - 1];
  record.state = State::Gone;
  gone_.push_back(owner);
}

void TextsOnShow::forget_all() {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].state == State::Alive) went(static_cast<Owner>(i + 1));
  }
  shared_.clear();
  // The fill covers the whole screen, so it is skipped when no text was finished since the last
  // clearing.
  if (!map_blank_) std::fill(owners_.begin(), owners_.end(), kNobody);
  map_blank_ = true;
  drawing_ = kNobody;
}

void TextsOnShow::mark() {
  // Counting up first puts the texts drawn so far before this mark. Gone texts were off show by
  // now, so their numbers can be reused.
  ++marks_;
  for (Owner owner : gone_) {
    records_[owner - 1].state = State::Free;
    free_.push_back(owner);
  }
  gone_.clear();
}

std::vector<words::SaidText> TextsOnShow::on_show() const {
  std::vector<words::SaidText> texts;
  for (const Record& record : records_) {
    if (record.state == State::Alive) texts.push_back(record.said);
  }
  return texts;
}

bool TextsOnShow::on_show_at_mark(const Record& record) const {
  const bool drawn_before = record.drawn_after < marks_;
  // A Gone record went after the last mark, since mark frees the earlier ones, so it was still on
  // show then if it was drawn before.
  return drawn_before && (record.state == State::Alive || record.state == State::Gone);
}

std::vector<words::SaidText> TextsOnShow::on_show_at_mark() const {
  std::vector<words::SaidText> texts;
  for (const Record& record : records_) {
    if (on_show_at_mark(record)) texts.push_back(record.said);
  }
  return texts;
}

}  // namespace glimtok::graphics
