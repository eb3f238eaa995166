/*
 * Tests the life cycle of a Graph: opening in the four-colour mode, failing to open, closing, and
 * calling drawing operations while closed. The fixture leaves graphics closed, so a test that
 * needs them open registers the driver and then opens. One table of drawing calls is run against
 * three closed states: never opened, closed again, and failed to open. Errors of opening and
 * closing are kept as a code that graphresult clears on reading, while a drawing call on closed
 * graphics ends the program.
 */
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "graph_fixture.h"

namespace glimtok::graphics::testing {
namespace {

using machine::VideoMode;

class GraphOpening : public GraphTest {
 protected:
  void SetUp() override {}
};

// What freshly opened graphics draw without any setting made.
void expect_fresh_state(Graph& graph, const Screen& screen) {
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), static_cast<long>(screen.size()));
  // Text at the corner, left to right, in the bitmap font at size 1 and colour 3.
  graph.outtext("AB");
  EXPECT_TRUE(SamePixels(screen, with_bitmap({}, "AB", 0, 0, 1, 3)));
  EXPECT_EQ(graph.textheight(), 8);
  // Lines in colour 3; a solid fill in colour 3.
  graph.line(10, 10, 20, 10);
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(graph.getpixel(x, 10), 3) << x;
  graph.circle(100, 100, 10);
  // The flood is bounded by colour 3, the colour the circle was drawn in. The square checked next
  // reaches 5 pixels each way, so its corners lie about 7 from the centre, inside the radius of
  // 10.
  graph.floodfill(100, 100, 3);
  for (int y = 95; y <= 105; ++y) {
    for (int x = 95; x <= 105; ++x) EXPECT_EQ(graph.getpixel(x, y), 3) << x << "," << y;
  }
}

TEST_F(GraphOpening, OpensTheFourColourModeInItsFreshState) {
  register_cga();
  std::int16_t driver = kCgaDriver;
  std::int16_t mode = kCgaC3Mode;
  graph.initgraph(driver, mode, "");
  EXPECT_EQ(graph.graphresult(), grOk);
  // After a success the variables hold the driver and mode numbers; after a failure driver holds
  // the negative error code instead.
  EXPECT_EQ(driver, 1);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(host.machine.video.mode, VideoMode::Graphics320);
  expect_fresh_state(graph, screen());
}

TEST_F(GraphOpening, ReopeningWithoutRegisteringAgainRestoresEverySetting) {
  register_cga();
  open();
  graph.setcolor(1);
  graph.setfillstyle(9, 2);
  graph.settextstyle(DefaultFont, 0, 3);
  // Moves the current position off the corner, so a position kept across closing would misplace
  // the text of the fresh-state check.
  graph.outtext("moves");
  graph.line(0, 0, 319, 199);
  graph.closegraph();
  open();
  expect_fresh_state(graph, screen());
}

TEST_F(GraphOpening, ClosingShowsAClearedTextScreen) {
  register_cga();
  open();
  graph.line(0, 0, 319, 199);
  // Puts a character in the text cells while graphics are open, so the loop below can tell
  // clearing from cells that were blank all along.
  host.machine.video.cell(3, 4).character = 'x';
  graph.closegraph();
  EXPECT_FALSE(graph.is_open());
  EXPECT_EQ(graph.graphresult(), grOk);
  const auto& video = host.machine.video;
  EXPECT_EQ(video.mode, VideoMode::Text80x25);
  for (const auto& cell : video.cells) {
    ASSERT_EQ(cell, machine::TextCell{});
  }
  EXPECT_EQ(video.cursor.row, 0);
  EXPECT_EQ(video.cursor.column, 0);
  EXPECT_EQ(host.output, "");
  EXPECT_EQ(host.error, "");
}

TEST_F(GraphOpening, ClosingWhileClosedOnlyRecordsAnError) {
  graph.closegraph();
  EXPECT_EQ(graph.graphresult(), grNoInitGraph);
  EXPECT_EQ(host.machine.video.mode, VideoMode::Text80x25);
  EXPECT_EQ(host.error, "");
}

TEST_F(GraphOpening, WithoutMemoryGraphicsStayClosedAndTheDriverGetsTheCode) {
  register_cga();
  host.graphics_available = false;
  std::int16_t driver = kCgaDriver;
  std::int16_t mode = kCgaC3Mode;
  graph.initgraph(driver, mode, "");
  EXPECT_EQ(driver, grNoLoadMem);
  EXPECT_FALSE(graph.is_open());
  EXPECT_EQ(host.machine.video.mode, VideoMode::Text80x25);
  const int code = graph.graphresult();
  EXPECT_EQ(code, grNoLoadMem);
  EXPECT_EQ(graph.grapherrormsg(code), "Not enough memory to load driver");
}

TEST_F(GraphOpening, WithoutTheDriverRegisteredItLooksForItsFile) {
  struct Case {
    std::string path;
    std::string message;
  };
  // A backslash is put between path and file name only when the path is not empty and does not end
  // in one.
  for (const Case& c : {Case{"", "Device driver file not found (CGA.BGI)"},
                        Case{"C:\\TP\\BGI", "Device driver file not found (C:\\TP\\BGI\\CGA.BGI)"},
                        Case{"C:\\BGI\\", "Device driver file not found (C:\\BGI\\CGA.BGI)"}}) {
    std::int16_t driver = kCgaDriver;
    std::int16_t mode = kCgaC3Mode;
    graph.initgraph(driver, mode, c.path);
    EXPECT_EQ(driver, grFileNotFound);
    EXPECT_FALSE(graph.is_open());
    // The code is read, and so reset, before the message is made, yet the message still names the
    // file sought.
    EXPECT_EQ(graph.grapherrormsg(graph.graphresult()), c.message);
  }
}

TEST_F(GraphOpening, OtherDriversAndModesAreRefused) {
  register_cga();
  struct Case {
    std::int16_t driver;
    std::int16_t mode;
    int code;
  };
  // A driver number that is refused gives grNotDetected; with the right driver, a refused mode
  // gives grInvalidMode. Mode 4 is one past the mode 3 that opens.
  for (const Case& c : {Case{9, 2, grNotDetected}, Case{0, 0, grNotDetected},
                        Case{kCgaDriver, 7, grInvalidMode}, Case{kCgaDriver, 4, grInvalidMode}}) {
    std::int16_t driver = c.driver;
    std::int16_t mode = c.mode;
    graph.initgraph(driver, mode, "");
    EXPECT_EQ(driver, c.code) << c.driver << " " << c.mode;
    EXPECT_EQ(graph.graphresult(), c.code);
    EXPECT_FALSE(graph.is_open());
  }
}

TEST_F(GraphOpening, GraphresultIsResetByReading) {
  graph.closegraph();
  EXPECT_EQ(graph.graphresult(), grNoInitGraph);
  EXPECT_EQ(graph.graphresult(), grOk);
}

struct ClosedCall {
  const char* name;
  std::function<void(Graph&)> call;
  friend void PrintTo(const ClosedCall& c, std::ostream* out) { *out << c.name; }
};

// The names become parts of test names, so they must be unique and hold nothing but letters,
// digits and underscores.
const ClosedCall kClosedCalls[] = {
    {"setcolor", [](Graph& g) { g.setcolor(4); }},
    {"setfillstyle", [](Graph& g) { g.setfillstyle(9, 4); }},
    {"clearviewport", [](Graph& g) { g.clearviewport(); }},
    {"floodfill", [](Graph& g) { g.floodfill(10, 10, 2); }},
    {"line", [](Graph& g) { g.line(0, 0, 10, 10); }},
    {"circle", [](Graph& g) { g.circle(50, 50, 15); }},
    {"settextstyle", [](Graph& g) { g.settextstyle(0, 0, 2); }},
    {"outtextxy", [](Graph& g) { g.outtextxy(0, 0, "A"); }},
    {"outtext", [](Graph& g) { g.outtext("A"); }},
    {"getpixel", [](Graph& g) { g.getpixel(0, 0); }},
};

class GraphClosed : public GraphOpening, public ::testing::WithParamInterface<ClosedCall> {};

// Makes the call and expects it to throw ProgramExit with code 1. The whole error text is
// compared, so a message written twice, or anything written earlier, fails too.
void expect_not_initialized_exit(glimtok::testing::RecordingHost& host, Graph& graph,
                                 const ClosedCall& closed) {
  try {
    closed.call(graph);
    ADD_FAILURE() << closed.name << " returned";
  } catch (const console::ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 1);
  }
  EXPECT_EQ(host.error, "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_EQ(host.output, "");
}

TEST_P(GraphClosed, EndsTheProgramBeforeGraphicsWereOpened) {
  expect_not_initialized_exit(host, graph, GetParam());
}

TEST_P(GraphClosed, EndsTheProgramAfterClosing) {
  register_cga();
  open();
  graph.closegraph();
  expect_not_initialized_exit(host, graph, GetParam());
  // The line is on the text screen too.
  const std::string shown = "BGI Error: Graphics not initialized (use InitGraph)";
  // Closing put the cursor at row 0, column 0, and the 51 characters fit in the 80 columns, so the
  // message lies in one row.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    ASSERT_EQ(host.machine.video.cell(0, static_cast<int>(i)).character, shown[i]);
  }
}

TEST_P(GraphClosed, EndsTheProgramAfterAFailedOpening) {
  register_cga();
  host.graphics_available = false;
  std::int16_t driver = kCgaDriver;
  std::int16_t mode = kCgaC3Mode;
  graph.initgraph(driver, mode, "");
  // The failed opening's code is left unread, and the message must still be the one for graphics
  // that are not open.
  expect_not_initialized_exit(host, graph, GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryDrawingOperation, GraphClosed, ::testing::ValuesIn(kClosedCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphOpening, ErrorMessages) {
  struct Case {
    int code;
    const char* message;
  };
  // Codes without a text of their own, here -16, -17 and 5, get the general one with the number
  // added. The brackets of -3, -4, -8 and -13 are empty, as nothing in this test has named a file.
  const Case cases[] = {
      {0, "No error"},
      {-1, "(BGI) graphics not installed"},
      {-2, "Graphics hardware not detected"},
      {-3, "Device driver file not found ()"},
      {-4, "Invalid device driver file ()"},
      {-5, "Not enough memory to load driver"},
      {-6, "Out of memory in scan fill"},
      {-7, "Out of memory in flood fill"},
      {-8, "Font file not found ()"},
      {-9, "Not enough memory to load font"},
      {-10, "Invalid graphics mode for selected driver"},
      {-11, "Graphics error"},
      {-12, "Graphics I/O error"},
      {-13, "Invalid font file ()"},
      {-14, "Invalid font number"},
      {-15, "Invalid device number"},
      {-18, "Invalid version number"},
      {-16, "Graphics error (-16)"},
      {-17, "Graphics error (-17)"},
      {5, "Graphics error (5)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(graph.grapherrormsg(c.code), c.message) << c.code;
  }
}

}  // namespace
}  // namespace glimtok::graphics::testing
