/*
 * Keeps the drawing settings and writes pixels to the machine's graphics screen. initgraph has to
 * succeed before the drawing calls, which otherwise end the program through require_open. The
 * pixel writers skip what already has the right colour, take a text off the record when one of its
 * pixels is changed, and note the change in changed_; finish_drawing then reports it to the video
 * once. Errors wait in result_ until graphresult reads them.
 */
#include "graphics/graph.h"

#include <cstring>

#include "file_names.h"
#include "graphics/fill_patterns.h"
#include "palette.h"
#include "row_scan.h"

namespace glimtok::graphics {
namespace {

// The CGA modes C0 to C3 and the two-colour high-resolution mode.
constexpr int kCgaModeCount = 5;

}  // namespace

Graph::Graph(machine::Machine& machine, console::Console& console)
    : Graph(machine, console, std::make_unique<DrawnWords>(machine.video), nullptr) {}

Graph::Graph(machine::Machine& machine, console::Console& console, DrawnWords& words)
    : Graph(machine, console, nullptr, &words) {}

// One of own and words is null. Members are initialised in the order the class declares them, so
// own_words_ has to stand before words_, and words_ before texts_.
Graph::Graph(machine::Machine& machine, console::Console& console, std::unique_ptr<DrawnWords> own,
             DrawnWords* words)
    : machine_(machine),
      console_(console),
      own_words_(std::move(own)),
      words_(words != nullptr ? *words : *own_words_),
      texts_(words_.texts()) {
  console_.watch_key_reads(&words_);
}

Graph::~Graph() {
  // The watcher may be owned by this object, so the console must let go of it before it is
  // destroyed.
  console_.watch_key_reads(nullptr);
}

// Reading clears the error: a second call gives grOk.
int Graph::graphresult() {
  const int result = result_;
  result_ = grOk;
  return result;
}

void Graph::initgraph(std::int16_t& driver, std::int16_t& mode, std::string_view path) {
  path_ = path;
  // The code also overwrites driver, so a caller has to set it again before another try.
  auto fail = [&](int code) {
    result_ = code;
    driver = static_cast<std::int16_t>(code);
  };
  // The machine has a CGA and nothing else to detect.
  if (driver != kCgaDriver) return fail(grNotDetected);
  // Modes 0 to 4 pass here, so without a registered driver even a mode that is refused further
  // down reports the missing file first.
  if (mode < 0 || mode >= kCgaModeCount) return fail(grInvalidMode);
  if (!drivers_[kCgaDriver]) {
    driver_file_name_ = file_in_path(path_, "CGA.BGI");
    return fail(grFileNotFound);
  }
  // Only the four-colour mode the program opens is wired to the machine.
  if (mode != kCgaC3Mode) return fail(grInvalidMode);
  // The host is asked before anything changes, so a refusal leaves the video mode and the settings
  // alone.
  if (!machine_.host.open_graphics()) return fail(grNoLoadMem);

  machine_.video.set_mode(machine::VideoMode::Graphics320);
  // The recorded texts belong to the screen that has just been replaced.
  texts_.forget_all();
  reset_settings();
  open_ = true;
  result_ = grOk;
}

void Graph::reset_settings() {
  viewport_ = Viewport{};
  position_ = {};
  color_ = kMaxColor;
  set_fill(FillSettings{1, kMaxColor});
  text_ = TextSettings{DefaultFont, 0, 1};
}

// Closing twice only records an error; it does not end the program as drawing without a mode does.
void Graph::closegraph() {
  if (!open_) {
    result_ = grNoInitGraph;
    return;
  }
  machine_.video.set_mode(machine::VideoMode::Text80x25);
  texts_.forget_all();
  open_ = false;
}

void Graph::require_open() {
  if (open_) return;
  console_.write_failure_line("BGI Error: Graphics not initialized (use InitGraph)");
  console_.halt(1);
}

void Graph::setcolor(int color) {
  require_open();
  color_ = clamp_color(color);
}

void Graph::setfillstyle(int pattern, int color) {
  require_open();
  // An unknown pattern leaves the current style in force and only sets the error.
  if (pattern < 0 || pattern >= kFillStyleCount) {
    result_ = grError;
    return;
  }
  set_fill(FillSettings{pattern, clamp_color(color)});
}

// Every frame sets its fill style again: the rows are made only for a new one.
void Graph::set_fill(FillSettings fill) {
  // fill_rows_made_ is needed for the first call, whose style could equal the initial fill_ while
  // the rows are still unmade.
  if (fill_rows_made_ && fill.pattern == fill_.pattern && fill.color == fill_.color) return;
  fill_ = fill;
  fill_rows_made_ = true;
  for (int y = 0; y < static_cast<int>(fill_rows_.size()); ++y) {
    auto& row = fill_rows_[y];
    for (int x = 0; x < 8; ++x) {
      const bool set = pattern_bit(kFillPatterns[fill_.pattern], x, y);
      row[x] = static_cast<std::uint8_t>(set ? fill_.color : 0);
    }
    // The pattern repeats every 8 pixels: x = 17 copies x = 9, which copied x = 1.
    for (std::size_t x = 8; x < row.size(); ++x) row[x] = row[x - 8];
  }
}

void Graph::clearviewport() {
  require_open();
  // As wide as the screen, because put_run picks colours by screen column.
  static constexpr std::array<std::uint8_t, machine::kGraphicsWidth> kBlankRow{};
  for (int y = viewport_.top; y <= viewport_.bottom; ++y) {
    put_run(y, viewport_.left, viewport_.right, kBlankRow.data());
  }
  position_ = {};
  finish_drawing();
}

int Graph::getpixel(int x, int y) {
  require_open();
  x += viewport_.left;
  y += viewport_.top;
  // The limit is the screen, not the viewport: with the viewport's left at 10, x = -1 reads column
  // 9.
  if (x < 0 || x >= machine::kGraphicsWidth || y < 0 || y >= machine::kGraphicsHeight) return 0;
  return machine_.video.pixel(x, y);
}

// Takes screen coordinates and clips to the viewport.
void Graph::put_pixel(int x, int y, int color) {
  if (!viewport_.contains(x, y)) return;
  const int index = y * machine::kGraphicsWidth + x;
  auto& pixel = machine_.video.pixels[static_cast<std::size_t>(index)];
  // A pixel that keeps its colour also leaves the text it belongs to untouched.
  if (pixel == color) return;
  // Kept apart so that the common path stays a leaf, as cheap as before texts were kept.
  if (texts_.owned(index)) [[unlikely]]
    return put_owned_pixel(index, color);
  pixel = static_cast<std::uint8_t>(color);
  changed_ = true;
}

[[gnu::noinline]] void Graph::put_owned_pixel(int index, int color) {
  texts_.take_off(index);
  machine_.video.pixels[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(color);
  changed_ = true;
}

// The same for a text, whose pixels are its own whether or not they change.
// A text drawn over itself, as every frame is, keeps to the first lines.
void Graph::put_text_pixel(int x, int y, int color) {
  if (!viewport_.contains(x, y)) return;
  const int index = y * machine::kGraphicsWidth + x;
  // While a text is being recorded, even an unchanged pixel has to go on, so that it can be
  // claimed.
  if (machine_.video.pixels[static_cast<std::size_t>(index)] == color && !texts_.drawing()) return;
  return put_said_pixel(index, color);
}

[[gnu::noinline]] void Graph::put_said_pixel(int index, int color) {
  auto& pixel = machine_.video.pixels[static_cast<std::size_t>(index)];
  if (pixel != color) {
    // The former text is taken off before the pixel is claimed for the one being drawn.
    if (texts_.owned(index)) texts_.take_off(index);
    pixel = static_cast<std::uint8_t>(color);
    changed_ = true;
  }
  if (texts_.drawing()) texts_.claim(index);
}

// Both ends are included and nothing is clipped, so the caller passes a run inside the viewport.
// colors is indexed by screen column: a run from 10 to 19 reads colors[10] to colors[19], which
// keeps fill patterns aligned to the screen.
void Graph::put_run(int y, int left, int right, const std::uint8_t* colors) {
  const int first = y * machine::kGraphicsWidth + left;
  const int count = right - left + 1;
  std::uint8_t* pixels = machine_.video.pixels.data() + first;
  colors += left;
  if (same_bytes(pixels, colors, count)) return;
  // This has to come before the copy, since it compares the old pixels with the new colours.
  if (texts_.any_owned(first, count)) [[unlikely]]
    take_off_texts_in_run(first, count, colors);
  std::memcpy(pixels, colors, static_cast<std::size_t>(count));
  changed_ = true;
}

void Graph::take_off_texts_in_run(int first, int count, const std::uint8_t* colors) {
  const std::uint8_t* pixels = machine_.video.pixels.data() + first;
  for (int i = 0; i < count; ++i) {
    // As in put_pixel, only a pixel that really changes affects its text.
    if (pixels[i] != colors[i] && texts_.owned(first + i)) texts_.take_off(first + i);
  }
}

// Drawing that changed nothing does not touch the video, so a frame drawn over itself causes no
// update.
void Graph::finish_drawing() {
  if (changed_) machine_.video.touch();
  changed_ = false;
}

}  // namespace glimtok::graphics
