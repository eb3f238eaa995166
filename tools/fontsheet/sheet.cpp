/*
 * Draws page after page into the one video memory and copies each finished page aside, then stacks
 * the copies into a single enlarged picture. The builder's methods share the graph's current text
 * style and colour, and starting a page resets both for the label, so whatever is drawn next has
 * to set its own. Text is measured in the current style too, which is why a specimen's style is
 * chosen before its lines are broken.
 */
#include "fontsheet/sheet.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glimtok::fontsheet {
namespace {

using graphics::Graph;
using machine::kGraphicsHeight;
using machine::kGraphicsWidth;

constexpr int kLabelColor = 1;
constexpr int kGlyphColor = 3;
constexpr int kMargin = 4;
// The label starts at y 2 in the 8 pixel bitmap font and so ends above y 10, which leaves two rows
// free.
constexpr int kFirstLineY = 12;

struct Specimen {
  int font;
  int size;
};

// Two sizes of font 0 and four each of fonts 1 to 4 make 18. The count must match the list: a
// larger one would add entries with font 0 and size 0.
constexpr std::array<Specimen, 18> kSpecimens = {{
    {0, 1},
    {0, 2},  //
    {1, 1},
    {1, 2},
    {1, 3},
    {1, 4},  //
    {2, 1},
    {2, 2},
    {2, 3},
    {2, 4},  //
    {3, 1},
    {3, 2},
    {3, 3},
    {3, 4},  //
    {4, 1},
    {4, 2},
    {4, 3},
    {4, 4},  //
}};

// Indexed by font number, so the order must follow the numbers used in kSpecimens.
constexpr std::array<std::string_view, 5> kFontNames = {"Bitmap 8x8", "Triplex", "Small",
                                                        "Sans Serif", "Gothic"};

// Texts as the program draws them, for judging the fonts where they are used.
struct Placed {
  int font;
  int size;
  int color;
  int x;
  int y;
  std::string_view text;
};

constexpr std::array<Placed, 7> kTitleTexts = {{
    {4, 4, 3, 90, 10, "Glim-Tok"},
    {4, 2, 1, 90, 50, " Version 2.0"},
    {1, 1, 2, 90, 85, "A Game of Nim for Two"},
    {2, 4, 3, 40, 120, "         <x> Exit to DOS"},
    {2, 4, 3, 40, 140, "         <1> Two Player Mode"},
    {2, 4, 3, 40, 160, "         <2> Kwedits `n` Tanks "},
    {2, 4, 3, 40, 180, "         <3> Dumb Mode (Practice)"},
}};

constexpr std::array<Placed, 10> kPlayTexts = {{
    {4, 2, 3, 60, 8, "Two Player Mode"},
    {1, 3, 1, 120, 35, "You Lose !!!"},
    {1, 1, 2, 202, 75, "Player One"},
    {1, 3, 1, 210, 100, "Wins !!!"},
    {1, 1, 2, 202, 128, "Player Two"},
    {0, 2, 1, 10, 60, "ABCDEFGH"},
    {0, 2, 1, 10, 90, "IJKLMNO"},
    {2, 4, 3, 1, 165, "Press <x> to Exit Two Player Mode"},
    {2, 4, 3, 1, 175, "Press <q> to clear the screen"},
    {2, 4, 2, 1, 186, "   the playtesters, the proofreaders,"},
}};

// The turn boxes around the two labels, and the frame lines of a game screen.
constexpr std::array<std::array<int, 4>, 10> kPlayLines = {{
    {200, 70, 300, 70},
    {300, 70, 300, 100},
    {300, 100, 200, 100},
    {200, 100, 200, 70},
    {200, 123, 300, 123},
    {300, 123, 300, 153},
    {300, 153, 200, 153},
    {200, 153, 200, 123},
    {1, 35, 319, 35},
    {1, 160, 319, 160},
}};

// The same 95 characters that the converter builds. The loop can end because '~' is 126, so c
// reaches 127 and still fits a signed char.
std::string printable_characters() {
  std::string all;
  for (char c = ' '; c <= '~'; ++c) all += c;
  return all;
}

// Pages in colour numbers, as video memory holds them.
using Page = std::array<std::uint8_t, kGraphicsWidth * kGraphicsHeight>;

// Pages appear in the picture in the order of the add calls. The video memory must be the one the
// graph draws into, or the copies would not show what was drawn.
class SheetBuilder {
 public:
  SheetBuilder(Graph& graph, const machine::VideoMemory& video) : graph_(graph), video_(video) {}

  // Sets out the printable characters on as many pages as they need. The style is set before
  // textheight and wrap, since both measure with it.
  void add_specimen(const Specimen& specimen) {
    graph_.settextstyle(specimen.font, 0, specimen.size);
    const int height = graph_.textheight();
    // Room for the descenders below the cell, and a little air.
    const int pitch = specimen.font == 0 ? height + 2 : height + height / 4 + 3;
    std::vector<std::string> lines = wrap(printable_characters());
    int page_number = 0;
    std::size_t next = 0;
    while (next < lines.size()) {
      start_page(std::string(kFontNames[specimen.font]) + ", size " +
                 std::to_string(specimen.size) + ", page " + std::to_string(++page_number));
      // start_page has switched to the label's font, so the specimen's style is set again for each
      // page.
      graph_.settextstyle(specimen.font, 0, specimen.size);
      graph_.setcolor(kGlyphColor);
      // With a pitch of 43 the lines start at 12, 55, 98 and 141; a fifth at 184 would end at 227,
      // past the 200 rows, and opens the next page. The pitch must stay within 188, because the
      // outer loop ends only if every page takes at least one line.
      for (int y = kFirstLineY; next < lines.size() && y + pitch <= kGraphicsHeight; y += pitch) {
        graph_.outtextxy(kMargin, y, lines[next++]);
      }
      finish_page();
    }
  }

  template <std::size_t N>
  void add_in_use(std::string_view label, const std::array<Placed, N>& texts,
                  std::span<const std::array<int, 4>> lines) {
    start_page(label);
    graph_.setcolor(kLabelColor);
    // The lines come first so that the texts lie on top where they cross.
    for (const auto& l : lines) graph_.line(l[0], l[1], l[2], l[3]);
    for (const Placed& placed : texts) {
      graph_.settextstyle(placed.font, 0, placed.size);
      graph_.setcolor(placed.color);
      graph_.outtextxy(placed.x, placed.y, placed.text);
    }
    finish_page();
  }

  // Enlarges by repeating pixels. At zoom 2, output row 450 comes from stacked row 225, which is
  // row 25 of the second page, and output column 7 from column 3.
  machine::Picture picture(int zoom) const {
    machine::Picture out{
        kGraphicsWidth * zoom, kGraphicsHeight * zoom * static_cast<int>(pages_.size()), {}};
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
      const Page& page = pages_[y / zoom / kGraphicsHeight];
      const int page_y = y / zoom % kGraphicsHeight;
      for (int x = 0; x < out.width; ++x) {
        // The pages hold colour numbers; they become RGB values here, through the palette.
        out.rgb[y * out.width + x] =
            machine::kGraphicsPalette[page[page_y * kGraphicsWidth + x / zoom]];
      }
    }
    return out;
  }

 private:
  // Breaks between any two characters once a line would pass 312 pixels, the page width less both
  // margins. It measures the whole line with the new character added, not a sum of single widths.
  std::vector<std::string> wrap(const std::string& text) const {
    std::vector<std::string> lines(1);
    for (char c : text) {
      // An empty line takes its character whatever the width, so a very wide glyph gets a line of
      // its own instead of leaving an empty one before it.
      if (!lines.back().empty() &&
          graph_.textwidth(lines.back() + c) > kGraphicsWidth - 2 * kMargin) {
        lines.emplace_back();
      }
      lines.back() += c;
    }
    return lines;
  }

  // Leaves the bitmap font at size 1 and the label colour set.
  void start_page(std::string_view label) {
    graph_.clearviewport();
    graph_.settextstyle(0, 0, 1);
    graph_.setcolor(kLabelColor);
    graph_.outtextxy(kMargin, 2, label);
  }

  // A rule along the bottom edge keeps the stacked pages apart.
  void finish_page() {
    graph_.setcolor(kLabelColor);
    graph_.line(0, kGraphicsHeight - 1, kGraphicsWidth - 1, kGraphicsHeight - 1);
    // Stores a copy, so clearing the screen for the next page leaves this one intact.
    pages_.push_back(video_.pixels);
  }

  // Both references belong to the caller and must outlive the builder.
  Graph& graph_;
  const machine::VideoMemory& video_;
  std::vector<Page> pages_;
};

}  // namespace

// The texts in use come first, so they stand at the top of the picture, with the specimens below
// in table order.
machine::Picture draw_sheet(Graph& graph, const machine::VideoMemory& video, int zoom) {
  SheetBuilder builder(graph, video);
  builder.add_in_use("The title screen", kTitleTexts, {});
  builder.add_in_use("A game screen", kPlayTexts, kPlayLines);
  for (const Specimen& specimen : kSpecimens) builder.add_specimen(specimen);
  return builder.picture(zoom);
}

}  // namespace glimtok::fontsheet
