#include "graphics/graph.h"

#include "file_names.h"
#include "graphics/fill_patterns.h"
#include "palette.h"

namespace glimtok::graphics {
namespace {

// The CGA modes C0 to C3 and the two-colour high-resolution mode.
constexpr int kCgaModeCount = 5;

}  // namespace

Graph::Graph(machine::Machine& machine, console::Console& console)
    : Graph(machine, console, std::make_unique<DrawnWords>(machine.video), nullptr) {}

Graph::Graph(machine::Machine& machine, console::Console& console, DrawnWords& words)
    : Graph(machine, console, nullptr, &words) {}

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
  console_.watch_key_reads(nullptr);
}

int Graph::graphresult() {
  const int result = result_;
  result_ = grOk;
  return result;
}

void Graph::initgraph(std::int16_t& driver, std::int16_t& mode, std::string_view path) {
  path_ = path;
  auto fail = [&](int code) {
    result_ = code;
    driver = static_cast<std::int16_t>(code);
  };
  // The machine has a CGA and nothing else to detect.
  if (driver != kCgaDriver) return fail(grNotDetected);
  if (mode < 0 || mode >= kCgaModeCount) return fail(grInvalidMode);
  if (!drivers_[kCgaDriver]) {
    driver_file_name_ = file_in_path(path_, "CGA.BGI");
    return fail(grFileNotFound);
  }
  // Only the four-colour mode the program opens is wired to the machine.
  if (mode != kCgaC3Mode) return fail(grInvalidMode);
  if (!machine_.host.open_graphics()) return fail(grNoLoadMem);

  machine_.video.set_mode(machine::VideoMode::Graphics320);
  texts_.forget_all();
  reset_settings();
  open_ = true;
  result_ = grOk;
}

void Graph::reset_settings() {
  viewport_ = Viewport{};
  position_ = {};
  color_ = kMaxColor;
  fill_ = FillSettings{1, kMaxColor};
  text_ = TextSettings{DefaultFont, 0, 1};
}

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
  if (pattern < 0 || pattern >= kFillStyleCount) {
    result_ = grError;
    return;
  }
  fill_ = FillSettings{pattern, clamp_color(color)};
}

void Graph::clearviewport() {
  require_open();
  std::uint8_t* pixels = machine_.video.pixels.data();
  for (int y = viewport_.top; y <= viewport_.bottom; ++y) {
    for (int x = viewport_.left; x <= viewport_.right; ++x) {
      const int index = y * machine::kGraphicsWidth + x;
      if (pixels[index] == 0) continue;
      if (texts_.owned(index)) texts_.take_off(index);
      pixels[index] = 0;
      changed_ = true;
    }
  }
  position_ = {};
  finish_drawing();
}

int Graph::getpixel(int x, int y) {
  require_open();
  x += viewport_.left;
  y += viewport_.top;
  if (x < 0 || x >= machine::kGraphicsWidth || y < 0 || y >= machine::kGraphicsHeight) return 0;
  return machine_.video.pixel(x, y);
}

// Takes screen coordinates and clips to the viewport.
void Graph::put_pixel(int x, int y, int color) {
  if (!viewport_.contains(x, y)) return;
  const int index = y * machine::kGraphicsWidth + x;
  auto& pixel = machine_.video.pixels[static_cast<std::size_t>(index)];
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
  if (machine_.video.pixels[static_cast<std::size_t>(index)] == color && !texts_.drawing()) return;
  return put_said_pixel(index, color);
}

[[gnu::noinline]] void Graph::put_said_pixel(int index, int color) {
  auto& pixel = machine_.video.pixels[static_cast<std::size_t>(index)];
  if (pixel != color) {
    if (texts_.owned(index)) texts_.take_off(index);
    pixel = static_cast<std::uint8_t>(color);
    changed_ = true;
  }
  if (texts_.drawing()) texts_.claim(index);
}

void Graph::finish_drawing() {
  if (changed_) machine_.video.touch();
  changed_ = false;
}

int Graph::fill_color_at(int x, int y) const {
  return pattern_bit(kFillPatterns[fill_.pattern], x, y) ? fill_.color : 0;
}

}  // namespace glimtok::graphics
