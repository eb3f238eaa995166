// The window on a desktop: screens of three sizes under openbox, which frames the
// window and keeps a work area clear of panels (its margins), as a desktop's panel
// does. Whatever the scale or the kept size, the picture opens at 4:3 with the
// whole frame inside the work area; a maximized window stays maximized next time.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"
#include "support/virtual_display.h"

// After everything else: Xlib's macros (None, Status) would rename their words.
#include <X11/Xlib.h>

namespace glimtok::sdl {
namespace {

using glimtok::testing::ChildProcess;
using glimtok::testing::Command;
using glimtok::testing::Environment;
using glimtok::testing::ScratchFolder;
using glimtok::testing::VirtualDisplay;
using std::chrono::milliseconds;

// GLIMTOK_PROGRAM has to be a string literal supplied from outside this source, such as by the
// build. start_game puts it first in the argument list, as the program to run.
constexpr const char* kGlimtok = GLIMTOK_PROGRAM;
// The panels that the window manager keeps clear: 40 pixels above, 30 below.
constexpr int kTopPanel = 40;
// Both heights go into openbox's configuration and into the check on the work area it reports, so
// change them here alone. A 768-pixel screen leaves 768 - 40 - 30 = 698 rows.
constexpr int kBottomPanel = 30;

// Position is the top left corner in root window coordinates, so pictures, frames and the work
// area can be compared directly.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Lets failure messages show a Rect in X's geometry order, size before position: 1366x698+0+40 is
// the work area of a 1366x768 screen.
std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

// A connection of the test's own to the display, to read what the window manager says.
class XConnection {
 public:
  // XOpenDisplay gives null on failure and nothing is thrown, so check open() before any other
  // call; the other methods use the pointer unchecked.
  explicit XConnection(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
  ~XConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  // A copy would hold the same Display pointer, and the second destructor would close it again.
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  bool open() const { return display_ != nullptr; }

  // Reads at most 64 values of a property of format 32, the only format it suits: Xlib hands those
  // over as an array of long, even where long has 64 bits. A property that is not set yields an
  // empty vector, which lets callers poll until the window manager has written it.
  std::vector<long> cardinals(::Window window, const char* property) const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 64, False,
                           AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
        data != nullptr) {
      const auto* longs = reinterpret_cast<const long*>(data);
      values.assign(longs, longs + count);
      // Xlib allocated the buffer, so it goes back through XFree once the values are copied.
      XFree(data);
    }
    return values;
  }
  std::vector<Atom> atoms(::Window window, const char* property) const {
    std::vector<Atom> values;
    for (const long value : cardinals(window, property)) values.push_back(value);
    return values;
  }
  ::Window root() const { return DefaultRootWindow(display_); }
  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

  // The window's picture area on the screen.
  Rect client(::Window window) const {
    // The position in these attributes is relative to the parent, which is the frame once the
    // window manager has reparented the window. Only the size is taken from here; translating the
    // window's own (0, 0) to the root gives the place on the screen.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
  }

  // Asks the window manager to maximize the window, as its title bar's button does.
  void maximize(::Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("_NET_WM_STATE");
    // Format 32 makes the server carry the data as the five longs of data.l.
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_VERT"));
    event.xclient.data.l[2] = static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    // Source indication: 1 marks the request as coming from an ordinary application.
    event.xclient.data.l[3] = 1;
    // The request goes to the root window with the two substructure masks, because that is where a
    // window manager listens. Both directions travel in one message, so they change together.
    XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // XSendEvent only queues the request. The flush sends it but waits for no answer, so a caller
    // has to poll for the effect.
    XFlush(display_);
  }

 private:
  Display* display_;
};

// Each direction is a state of its own, so a window stretched only in height does not count, nor
// does one with no state set.
bool maximized(const XConnection& x, ::Window window) {
  bool vertical = false;
  bool horizontal = false;
  for (const Atom state : x.atoms(window, "_NET_WM_STATE")) {
    vertical = vertical || state == x.atom("_NET_WM_STATE_MAXIMIZED_VERT");
    horizontal = horizontal || state == x.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  }
  return vertical && horizontal;
}

class OnADesktop : public ::testing::Test {
 protected:
  // The order matters: the display must exist before openbox can run on it, and the work area can
  // be read only after openbox has published it. A failed ASSERT merely returns from here, so
  // tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
  void start_desktop(int width, int height) {
    std::filesystem::create_directories(folder_.path());
    display_ = std::make_unique<VirtualDisplay>(width, height);
    const std::filesystem::path config = folder_.path() / "openbox.xml";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before openbox is started to read it.
    std::ofstream(config) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                             "  <margins><top>"
                          << kTopPanel << "</top><bottom>" << kBottomPanel
                          << "</bottom><left>0</left><right>0</right></margins>\n"
                             "</openbox_config>\n";
    Environment environment = display_->environment();
    // A folder apart from the game's "config", so that the two programs share no settings.
    environment["XDG_CONFIG_HOME"] = (folder_.path() / "wm").string();
    window_manager_ = std::make_unique<ChildProcess>(
        Command{{"openbox", "--config-file", config.string()}, environment});
    x_ = std::make_unique<XConnection>(display_->name());
    ASSERT_TRUE(x_->open());
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The property holds x, y, width and height for each desktop; the first four values are the
    // first desktop's. Fewer than four means openbox is not ready yet.
    while (x_->cardinals(x_->root(), "_NET_WORKAREA").size() < 4 &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(20));
    }
    const auto area = x_->cardinals(x_->root(), "_NET_WORKAREA");
    ASSERT_GE(area.size(), 4u) << "openbox set no work area";
    work_area_ = {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                  static_cast<int>(area[3])};
    // Shows that the margins took effect. Had openbox ignored them, the area would be the full
    // screen and the frame checks would prove less.
    ASSERT_EQ(work_area_.height, height - kTopPanel - kBottomPanel);
  }

  // The display goes last, after everything that uses it: Xlib ends the whole process by default
  // when a connection loses its server. Pointers left null by a start that failed halfway are fine
  // to reset.
  void TearDown() override {
    game_.reset();
    window_manager_.reset();
    x_.reset();
    display_.reset();
  }

  // Call before start_game, which points XDG_CONFIG_HOME at this same "config" folder.
  void write_settings(const std::string& text) {
    std::filesystem::create_directories(folder_.path() / "config" / "glimtok");
    std::ofstream(folder_.path() / "config" / "glimtok" / "settings") << text;
  }

  // Starts the game and waits until the window manager has framed its window.
  ::Window start_game(const std::vector<std::string>& args) {
    Environment environment = display_->environment();
    // The same folder at each start within a test, so what one run keeps the next one finds.
    environment["XDG_CONFIG_HOME"] = (folder_.path() / "config").string();
    // SDL's dummy driver needs no sound device.
    environment["SDL_AUDIODRIVER"] = "dummy";
    std::vector<std::string> argv = {kGlimtok};
    argv.insert(argv.end(), args.begin(), args.end());
    game_ = std::make_unique<ChildProcess>(Command{argv, environment});
    const std::string id = display_->find_window({"--onlyvisible", "--name", "^Glim-Tok$"});
    if (id.empty()) return 0;
    const auto window = static_cast<::Window>(std::stoul(id));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Running out of time is not reported here; the frame check later fails on the missing
    // extents.
    while (x_->cardinals(window, "_NET_FRAME_EXTENTS").size() < 4 &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(20));
    }
    // Settled: the game may move and size it once more after the frame is known.
    std::this_thread::sleep_for(milliseconds(300));
    return window;
  }

  // The picture at 4:3, and the whole frame in the work area.
  void expect_four_by_three_in_the_work_area(::Window window, const std::string& what) {
    const Rect picture = x_->client(window);
    // Multiplied across to stay in whole numbers, with no rounding allowed: 800x600 gives 2400 on
    // both sides, while 801x600 gives 2403 against 2400.
    EXPECT_EQ(picture.width * 3, picture.height * 4) << what << ": " << picture;
    const auto extents = x_->cardinals(window, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u) << what;
    // The property's order is left, right, top, bottom, not clockwise.
    const int left = static_cast<int>(extents[0]);
    const int right = static_cast<int>(extents[1]);
    const int top = static_cast<int>(extents[2]);
    const int bottom = static_cast<int>(extents[3]);
    // Without a title bar the frame would be hardly more than the picture, and the checks below
    // would pass too easily.
    EXPECT_GT(top, 0) << what << ": no title bar";
    // Grows the picture by its borders. For example, a picture of 800x600+283+90 with extents 1,
    // 1, 20, 5 has the frame 802x625+282+70, whose bottom edge at 695 is within a work area ending
    // at 738.
    const Rect frame{picture.x - left, picture.y - top, picture.width + left + right,
                     picture.height + top + bottom};
    EXPECT_GE(frame.x, work_area_.x) << what << ": frame " << frame << " in " << work_area_;
    EXPECT_GE(frame.y, work_area_.y) << what << ": frame " << frame << " in " << work_area_;
    EXPECT_LE(frame.x + frame.width, work_area_.x + work_area_.width)
        << what << ": frame " << frame << " in " << work_area_;
    EXPECT_LE(frame.y + frame.height, work_area_.y + work_area_.height)
        << what << ": frame " << frame << " in " << work_area_;
  }

  // Declared first and so destroyed last, after the processes that use files in it.
  ScratchFolder folder_{"glimtok-desktop"};
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<ChildProcess> window_manager_;
  std::unique_ptr<XConnection> x_;
  std::unique_ptr<ChildProcess> game_;
  Rect work_area_;
};

struct ScreenCase {
  std::string name;
  int width;
  int height;
  std::vector<std::string> args;
  std::string kept;  // the settings file, if any
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const ScreenCase& screen, std::ostream* out) {
  *out << screen.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from OnADesktop.
class Screens : public OnADesktop, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(Screens, OpenTheWindowAtFourByThreeWithItsFrameInTheWorkArea) {
  const ScreenCase& screen = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_desktop(screen.width, screen.height));
  // The file has to be there before the game starts; with an empty text none is written, as on a
  // first run.
  if (!screen.kept.empty()) write_settings(screen.kept);
  const ::Window window = start_game(screen.args);
  ASSERT_NE(window, 0u) << "no window";
  expect_four_by_three_in_the_work_area(window, screen.name);
}

// The kept sizes test different things: 2560x1440 cannot fit on the 1366x768 screen, while
// 1600x900 fits easily on 3840x2160 but is not 4:3 (4800 against 3600). The names become part of
// the test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Screens,
    ::testing::Values(ScreenCase{"Default1366x768", 1366, 768, {}, ""},
                      ScreenCase{"ScaleSixteenOn1366x768", 1366, 768, {"--scale", "16"}, ""},
                      ScreenCase{"ScaleFiveOn1920x1080", 1920, 1080, {"--scale", "5"}, ""},
                      ScreenCase{"ScaleSixteenOn1920x1080", 1920, 1080, {"--scale", "16"}, ""},
                      ScreenCase{"Default3840x2160", 3840, 2160, {}, ""},
                      // Kept on a large screen at other proportions, opened on a small one.
                      ScreenCase{"KeptOnALargerScreen", 1366, 768, {}, "window-size = 2560x1440\n"},
                      ScreenCase{
                          "KeptAtOtherProportions", 3840, 2160, {}, "window-size = 1600x900\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(OnADesktop, AMaximizedWindowIsMaximizedAgainNextTime) {
  ASSERT_NO_FATAL_FAILURE(start_desktop(1920, 1080));
  ::Window window = start_game({});
  ASSERT_NE(window, 0u) << "no window";
  x_->maximize(window);
  const std::filesystem::path settings = folder_.path() / "config" / "glimtok" / "settings";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The game is still running here, so the setting must be written when the window is maximized,
  // not merely on exit.
  while (testing::ReadFile(settings).find("maximized = yes\n") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_NE(testing::ReadFile(settings).find("maximized = yes\n"), std::string::npos)
      << testing::ReadFile(settings);
  // Its maximized size is the screen's, no size of its own to keep.
  EXPECT_EQ(testing::ReadFile(settings).find("window-size"), std::string::npos);
  // Ends the first game before the second starts. start_game creates the new process before its
  // assignment drops the old one, so otherwise both would run at once and the search could find
  // the old window.
  game_.reset();

  window = start_game({});
  ASSERT_NE(window, 0u) << "no window the second time";
  // Nothing asked for maximizing this time, so the state can only come from the kept settings. It
  // is read once, after the settling time in start_game.
  EXPECT_TRUE(maximized(*x_, window)) << "not maximized the second time";
}

}  // namespace
}  // namespace glimtok::sdl
