#pragma once
// The graphics library: its state and operations over the machine's video
// memory, with the library's own lower-case names.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "graphics/drawn_words.h"
#include "graphics/flood_memory.h"
#include "graphics/font_image.h"
#include "graphics/point.h"
#include "graphics/stroke_shapes.h"
#include "machine/machine.h"

namespace glimtok::graphics {

enum GraphResult : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grNoScanMem = -6,
  grNoFloodMem = -7,
  grFontNotFound = -8,
  grNoFontMem = -9,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
  grInvalidDeviceNum = -15,
  grInvalidVersion = -18,
};

inline constexpr int kCgaDriver = 1;
inline constexpr int kCgaC3Mode = 3;

enum Font : int {
  DefaultFont = 0,
  TriplexFont = 1,
  SmallFont = 2,
  SansSerifFont = 3,
  GothicFont = 4
};

struct FillSettings {
  int pattern = 1;
  int color = 3;
};

struct TextSettings {
  int font = 0;
  int direction = 0;
  int size = 1;
};

class Graph {
 public:
  Graph(machine::Machine& machine, console::Console& console);
  // Keeps what the screen says in the host's words, which the console tells of key reads.
  Graph(machine::Machine& machine, console::Console& console, DrawnWords& words);
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  ~Graph();

  int registerbgifont(std::span<const std::uint8_t> image);
  int registerbgidriver(std::span<const std::uint8_t> image);
  int graphresult();
  std::string grapherrormsg(int code) const;

  void initgraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);
  void closegraph();
  void clearviewport();
  void setcolor(int color);
  void setfillstyle(int pattern, int color);
  void floodfill(int x, int y, int border);
  void line(int x1, int y1, int x2, int y2);
  void circle(int x, int y, int radius);
  void settextstyle(int font, int direction, int size);
  void outtextxy(int x, int y, std::string_view text);
  void outtext(std::string_view text);
  int getpixel(int x, int y);

  bool is_open() const { return open_; }
  // Width of a text in the current style, as outtext moves by it.
  int textwidth(std::string_view text) const;
  // Cell height of the current text style.
  int textheight() const;
  const DrawnWords& words() const { return words_; }

 private:
  struct Viewport {
    int left = 0;
    int top = 0;
    int right = machine::kGraphicsWidth - 1;
    int bottom = machine::kGraphicsHeight - 1;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  };

  Graph(machine::Machine& machine, console::Console& console, std::unique_ptr<DrawnWords> own,
        DrawnWords* words);
  void require_open();
  void reset_settings();
  void put_pixel(int x, int y, int color);
  void put_owned_pixel(int index, int color);
  // A run of a row inside the viewport takes the colours given by screen x, as
  // put_pixel would give them one at a time, texts taken off in the same order.
  void put_run(int y, int left, int right, const std::uint8_t* colors);
  [[gnu::noinline]] void take_off_texts_in_run(int first, int count, const std::uint8_t* colors);
  void put_text_pixel(int x, int y, int color);
  void put_said_pixel(int index, int color);
  void set_text_pixel(int index, std::uint8_t color, bool claiming);
  // Tells the host to present when the operation changed a pixel.
  void finish_drawing();
  void set_fill(FillSettings fill);
  // A run of a row that a flood takes; a seed, a pixel to take and the run that found it.
  struct FloodRun {
    int y;
    int left;
    int right;
  };
  struct FloodSeed {
    Point at;
    FloodRun from;
  };
  // The rectangle of the runs it took.
  PixelBox flood_by_runs(int x, int y, std::uint8_t border);
  void draw_text(int x, int y, std::string_view text);
  enum class Saying : std::uint8_t { Nothing, NewText, OnShowAlready };
  // Whether the text about to be drawn is kept as a text on show, or is one already.
  Saying begin_saying(int x, int y, std::string_view text);
  void draw_bitmap_text(int x, int y, std::string_view text);
  void draw_stroked_text(int x, int y, const StrokeFontView& font, std::string_view text);
  const StrokeShape& stroke_shape(const StrokeFontView& font, std::string_view text);
  const StrokeFontView* stroked_font() const;

  machine::Machine& machine_;
  console::Console& console_;
  std::unique_ptr<DrawnWords> own_words_;  // when the host keeps none
  DrawnWords& words_;
  TextsOnShow& texts_;
  bool open_ = false;
  int result_ = grOk;
  std::array<std::optional<StrokeFontView>, 5> fonts_{};  // by font number
  std::uint32_t font_registrations_ = 0;  // a text drawn in another font image is another text
  StrokeShapes stroke_shapes_;
  std::array<bool, 11> drivers_{};  // by driver number
  std::string driver_file_name_;    // last built for reading from disk
  std::string font_file_name_;
  std::string path_;  // where initgraph was told to look for driver and font files
  int color_ = 3;
  Point position_{};
  FillSettings fill_{};
  // The fill style's colour of every pixel of a row, by row mod 8: the pattern
  // is anchored to the screen, so a run of a row is a copy from here.
  std::array<std::array<std::uint8_t, machine::kGraphicsWidth>, 8> fill_rows_{};
  bool fill_rows_made_ = false;
  TextSettings text_{};
  Viewport viewport_{};
  bool changed_ = false;
  // Kept between fills: a pixel is taken by the fill whose stamp it holds, so
  // only one fill in 255 has to clear the screen-sized map first.
  std::vector<std::uint8_t> flood_stamps_;
  std::uint8_t flood_stamp_ = 0;
  std::vector<FloodSeed> flood_seeds_;
  FloodMemory flood_memory_;
};

}  // namespace glimtok::graphics
