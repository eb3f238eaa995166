// glimtok-fontsheet [--zoom N] OUT.png
//
// Draws every font the program carries, at sizes 1 to 4 (the bitmap font at
// 1 and 2), and the texts the program draws, through the graphics library, so
// that people can judge the glyphs.

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "fontsheet/sheet.h"
#include "graphics/graph.h"
#include "graphics/stored_images.h"
#include "host/files/png_file.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace glimtok::fontsheet {
namespace {

constexpr int kMaxZoom = 8;

// Nothing waits or sounds here; only the library's failure lines get out.
class QuietHost : public machine::Host {
 public:
  void wait_for_key() override {}
  void delay(std::uint32_t) override {}
  void speaker_changed() override {}
  // The stream argument is ignored, so everything written goes to standard error. A short write
  // returns false, and an empty one counts as success because 0 equals 0.
  bool write(machine::Stream, std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), stderr) == bytes.size();
  }
};

int usage() {
  std::fputs("usage: glimtok-fontsheet [--zoom N] OUT.png\n", stderr);
  return 2;
}

// Stops at the first negative result. It has to succeed before the sheet is drawn, since
// draw_sheet expects every font to be registered.
bool register_images(graphics::Graph& graph) {
  using namespace graphics::images;
  for (auto font : {kTriplexFont, kSmallFont, kSansSerifFont, kGothicFont}) {
    if (graph.registerbgifont(font) < 0) return false;
  }
  return graph.registerbgidriver(kCgaDriver) >= 0;
}

// Returns 2 for a bad command line, 1 when a later step fails and 0 once the picture is written.
int run(int argc, char** argv) {
  int zoom = 1;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A trailing --zoom without a value fails this test, then the next one because of its dash,
    // and so ends in the usage message.
    if (argument == "--zoom" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), zoom);
      // The end check rejects trailing characters: "2x" parses as 2 but stops at the x. The range
      // is 1 to kMaxZoom inclusive.
      if (error != std::errc{} || end != value.data() + value.size() || zoom < 1 ||
          zoom > kMaxZoom) {
        return usage();
      }
    } else if (out.empty() && !argument.starts_with("-")) {
      out = argument;
    } else {
      return usage();
    }
  }
  if (out.empty()) return usage();

  // Each object is built from earlier ones, and destruction runs in reverse, so the host outlives
  // the rest.
  QuietHost host;
  machine::Machine machine(host);
  console::Console console(machine);
  graphics::Graph graph(machine, console);
  if (!register_images(graph)) {
    std::fputs("glimtok-fontsheet: a carried font or driver image was refused\n", stderr);
    return 1;
  }
  std::int16_t driver = graphics::kCgaDriver;
  std::int16_t mode = graphics::kCgaC3Mode;
  graph.initgraph(driver, mode, "");
  if (!graph.is_open()) {
    std::fputs("glimtok-fontsheet: graphics did not open\n", stderr);
    return 1;
  }
  std::string error;
  // The sheet is drawn completely before write_png is entered.
  if (!files::write_png(out, draw_sheet(graph, machine.video, zoom), &error)) {
    std::fprintf(stderr, "glimtok-fontsheet: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace glimtok::fontsheet

int main(int argc, char** argv) {
  return glimtok::fontsheet::run(argc, argv);
}
