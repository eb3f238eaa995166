#include "title_screen.h"

#include <gtest/gtest.h>

#include <variant>

#include "console/console.h"
#include "graphics/graph.h"
#include "graphics/images/carried_images.h"
#include "support/recording_host.h"

namespace glimtok::shelltest {
namespace {

// A graphics library opened on a recording host, with the program's fonts.
class OpenedGraph {
 public:
  OpenedGraph() {
    using namespace graphics::images;
    for (auto font : {kGothicFont, kSansSerifFont, kSmallFont, kTriplexFont}) {
      EXPECT_GT(graph_.registerbgifont(font), 0);
    }
    EXPECT_GE(graph_.registerbgidriver(kCgaDriver), 0);
    std::int16_t driver = graphics::kCgaDriver;
    std::int16_t mode = graphics::kCgaC3Mode;
    graph_.initgraph(driver, mode, "");
    EXPECT_TRUE(graph_.is_open());
  }
  graphics::Graph& graph() { return graph_; }
  const machine::VideoMemory& video() const { return host_.machine.video; }

 private:
  glimtok::testing::RecordingHost host_;
  console::Console console_{host_.machine};
  graphics::Graph graph_{host_.machine, console_};
};

}  // namespace

machine::VideoMemory ReferenceTitle() {
  OpenedGraph opened;
  for (const TitleLine& line : kTitleLines) {
    opened.graph().settextstyle(line.font, 0, line.size);
    opened.graph().setcolor(line.colour);
    opened.graph().outtextxy(line.x, line.y, line.text);
  }
  return opened.video();
}

int TextWidth(const TitleLine& line, std::string_view text) {
  OpenedGraph opened;
  opened.graph().settextstyle(line.font, 0, line.size);
  return opened.graph().textwidth(text);
}

replay::ReplayResult Replay(std::string_view script, replay::ReplayOptions options) {
  auto parsed = replay::parse_key_script(script);
  if (auto* error = std::get_if<replay::ScriptError>(&parsed)) {
    ADD_FAILURE() << "script " << script << ": " << error->message;
    return {};
  }
  options.keys = std::get<std::vector<replay::ScriptKey>>(parsed);
  return replay::run_replay(options);
}

}  // namespace glimtok::shelltest
