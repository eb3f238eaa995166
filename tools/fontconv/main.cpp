// glimtok-fontconv OUT.cpp Gothic=FILE SansSerif=FILE Small=FILE Triplex=FILE
//
// Builds the four stroked fonts the program carries: three from Hershey .jhf
// files, Small from our own stroke source. Writes OUT.cpp only when every font
// converts and passes its metric checks.

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fontconv/glyph_fit.h"
#include "fontconv/image_source.h"
#include "fontconv/jhf_reader.h"
#include "fontconv/metrics_check.h"
#include "fontconv/stroke_source.h"

namespace glimtok::fontconv {
namespace {

constexpr unsigned char kFirstCharacter = ' ';
// Both ends are included: 126 - 32 + 1 = 95 glyphs.
constexpr std::size_t kGlyphCount = '~' - ' ' + 1;

enum class SourceKind { Hershey, Own };

// One row per font to build. For an Own font the shape goes unread, since take_own gets no shape.
struct FontPlan {
  std::string_view name;  // the image's name and the argument's
  std::string_view symbol;
  SourceKind kind;
  std::uint8_t capital_height;
  std::uint8_t descender_depth;
  HersheyShape shape;
};

// Hershey's own side bearings are wide; ours hug the strokes. Its Roman
// triplex is wide as well: condensed, it fits the program's turn box at size 1.
constexpr HersheyShape kGothicShape{.left_bearing = 1, .right_bearing = 2, .space_advance = 10};
constexpr HersheyShape kSansSerifShape{.left_bearing = 1, .right_bearing = 3, .space_advance = 10};
// At 4/5 a stroke span of 20 units shrinks to 16 before the bearings are added.
constexpr HersheyShape kTriplexShape{.condense_num = 4,
                                     .condense_den = 5,
                                     .left_bearing = 1,
                                     .right_bearing = 2,
                                     .space_advance = 9};

// The Hershey capitals run from y -12 down to the baseline at 9, hence the height of 21.
// check_metrics holds the glyphs to these heights and depths exactly, so a changed number here
// fails the build unless the source glyphs match it.
constexpr std::array kPlans = {
    FontPlan{"Gothic", "kGothicFont", SourceKind::Hershey, 21, 7, kGothicShape},
    FontPlan{"SansSerif", "kSansSerifFont", SourceKind::Hershey, 21, 7, kSansSerifShape},
    FontPlan{"Small", "kSmallFont", SourceKind::Own, 6, 2, {}},
    FontPlan{"Triplex", "kTriplexFont", SourceKind::Hershey, 21, 7, kTriplexShape},
};

// Binary mode hands over the bytes as stored; both readers cope with a carriage return before the
// newline.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs one font through reading, fitting, checking and packing. The file is read outside the try
// block because that error already names the path; errors from the later steps know at most a line
// or a character, so the path is put in front of them.
std::vector<std::uint8_t> convert(const FontPlan& plan, const std::string& path) {
  const std::string text = read_file(path);
  graphics::StrokeFontData font;
  font.name = std::string(plan.name);
  font.capital_height = plan.capital_height;
  font.descender_depth = plan.descender_depth;
  font.first_character = kFirstCharacter;
  try {
    font.glyphs = plan.kind == SourceKind::Hershey
                      ? fit_hershey(read_jhf(text), plan.shape, kGlyphCount)
                      : take_own(read_stroke_source(text), kFirstCharacter, kGlyphCount);
    // The check comes before the image is written, so a font with wrong metrics never reaches the
    // output.
    check_metrics(font);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(path + ": " + error.what());
  }
  return graphics::write_font_image(font);
}

// Splits at the first equals sign, so a path may contain further ones. When a name is given twice,
// emplace keeps the first file. A name that matches no plan is stored but never looked up.
std::map<std::string, std::string, std::less<>> parse_sources(int argc, char** argv) {
  std::map<std::string, std::string, std::less<>> sources;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto equals = argument.find('=');
    if (equals == std::string_view::npos) throw std::runtime_error("expected NAME=FILE");
    sources.emplace(argument.substr(0, equals), argument.substr(equals + 1));
  }
  return sources;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(
        "usage: glimtok-fontconv OUT.cpp Gothic=FILE SansSerif=FILE Small=FILE "
        "Triplex=FILE\n",
        stderr);
    return 2;
  }
  const auto sources = parse_sources(argc, argv);
  std::vector<NamedImage> images;
  // The order of kPlans, not that of the arguments, decides the order of the images in the output.
  for (const FontPlan& plan : kPlans) {
    // The map's std::less<> lets a string_view be looked up without building a string.
    const auto source = sources.find(plan.name);
    if (source == sources.end()) {
      throw std::runtime_error("no source given for " + std::string(plan.name));
    }
    images.push_back({plan.symbol, convert(plan, source->second)});
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << image_source(images);
  // Closing flushes the buffered text, so a failure at that point still shows in the stream state
  // tested next.
  out.close();
  if (!out) {
    // A partly written file must not stay behind, or a later build step could take it for a
    // finished one.
    std::remove(argv[1]);
    throw std::runtime_error(std::string("cannot write ") + argv[1]);
  }
  return 0;
}

}  // namespace
}  // namespace glimtok::fontconv

// Exit status 1 stands for a failed conversion, 2 for a call without arguments.
int main(int argc, char** argv) {
  try {
    return glimtok::fontconv::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "glimtok-fontconv: %s\n", error.what());
    return 1;
  }
}
