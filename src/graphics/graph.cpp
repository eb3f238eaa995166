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
    : machine_(machine), console_(console) {}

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
  for (int y = viewport_.top; y <= viewport_.bottom; ++y) {
    for (int x = viewport_.left; x <= viewport_.right; ++x) put_pixel(x, y, 0);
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
  auto& pixel = machine_.video.pixel(x, y);
  if (pixel == color) return;
  pixel = static_cast<std::uint8_t>(color);
  changed_ = true;
}

void Graph::finish_drawing() {
  if (changed_) machine_.video.touch();
  changed_ = false;
}

int Graph::fill_color_at(int x, int y) const {
  return pattern_bit(kFillPatterns[fill_.pattern], x, y) ? fill_.color : 0;
}

}  // namespace glimtok::graphics
