// The game on Wayland, under Debian's weston: natively on a compositor nested
// in the test's own X server (whose keyboard xdotool drives, so that a key
// typed there reaches the game through the compositor), at scale 1 and at
// scale 2; and on a headless compositor, which has no seat for a window.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/picture/scaler.h"
#include "machine/display.h"
#include "support/child_process.h"
#include "support/farewell.h"
#include "support/replay_run.h"
#include "support/virtual_display.h"
#include "xwd_image.h"

namespace glimtok::sdl {
namespace {

using glimtok::testing::ChildProcess;
using glimtok::testing::Command;
using glimtok::testing::Environment;
using glimtok::testing::VirtualDisplay;
using std::chrono::milliseconds;
using testing::XwdImage;

constexpr const char* kGlimtok = GLIMTOK_PROGRAM;

// A weston of the test's own, on a socket in a private runtime folder.
class Weston {
 public:
  // `display`: the X server to nest in (x11 backend); none for the headless backend.
  // `protocol_log`: clients may read what every client asks of it (weston-debug proto).
  explicit Weston(const VirtualDisplay* display, int scale = 1, bool protocol_log = false)
      : socket_("glimtok-weston") {
    // Short, so that the socket's path fits a socket address; mkdtemp makes it 0700.
    std::string folder = (std::filesystem::temp_directory_path() / "glimtok-wl-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    runtime_ = folder;
    std::vector<std::string> argv = {"weston", "--socket=" + socket_, "--idle-time=0"};
    if (protocol_log) argv.push_back("--debug");
    Environment environment = {{"XDG_RUNTIME_DIR", runtime_.string()},
                               {"WAYLAND_DISPLAY", std::nullopt},
                               {"DISPLAY", std::nullopt}};
    if (display != nullptr) {
      // 1200x1000 pixels of the X server whatever the scale.
      argv.insert(
          argv.end(),
          {"--backend=x11-backend.so", "--use-pixman", "--width=" + std::to_string(1200 / scale),
           "--height=" + std::to_string(1000 / scale), "--scale=" + std::to_string(scale)});
      environment["DISPLAY"] = display->name();
    } else {
      argv.push_back("--backend=headless-backend.so");
    }
    server_ = std::make_unique<ChildProcess>(Command{argv, environment});
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(runtime_ / socket_) &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(20));
    }
  }

  ~Weston() {
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
  }
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  bool started() const { return std::filesystem::exists(runtime_ / socket_); }
  std::string log() const { return server_->standard_error(); }
  // The environment of a client of this compositor and of no X server.
  Environment client_environment() const {
    // Settings of the test's own, never the user's.
    return {
        {"XDG_RUNTIME_DIR", runtime_.string()}, {"XDG_CONFIG_HOME", (runtime_ / "config").string()},
        {"WAYLAND_DISPLAY", socket_},           {"DISPLAY", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt},      {"SDL_AUDIODRIVER", "dummy"}};
  }

 private:
  std::filesystem::path runtime_;
  std::string socket_;
  std::unique_ptr<ChildProcess> server_;
};

// The game's window in the compositor's output: its picture stands on black,
// so its rows are those with a run of black at least as wide as the window
// can be; the compositor's grey has black only in short runs.
struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

std::optional<Box> game_box(const XwdImage& image, int min_width) {
  int left = image.width, top = -1, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0, run = 0; x < image.width; ++x) {
      run = image.at(x, y) == 0 ? run + 1 : 0;
      if (run < min_width) continue;
      left = std::min(left, x - run + 1);
      right = std::max(right, x);
      if (top < 0) top = y;
      bottom = y;
    }
  }
  if (top < 0) return std::nullopt;
  return Box{left, top, right - left + 1, bottom - top + 1};
}

replay::ReplayResult without_graphics() {
  replay::ReplayOptions options;
  options.no_graphics = true;
  return glimtok::testing::RunScript("", options);
}

class OnWayland : public ::testing::Test {
 protected:
  void SetUp() override { display_ = std::make_unique<VirtualDisplay>(1280, 1024); }

  std::string x_tool(const std::vector<std::string>& argv) {
    return glimtok::testing::RunCommand({argv, display_->environment()}, std::chrono::seconds(10))
        .standard_output;
  }
  // The compositor's own window on the X server.
  std::string compositor_window() { return display_->find_window({"--class", "^weston"}); }
  // With the test's X server as its display too, the game opens there, and x
  // at the title gives the farewell and exit code 0.
  void expect_plays_on_x11(Environment environment) {
    environment["DISPLAY"] = display_->name();
    ChildProcess game(Command{{kGlimtok, "--quit-at-end"}, environment});
    const std::string window = display_->find_window({"--name", "^Glim-Tok$"});
    ASSERT_FALSE(window.empty()) << game.standard_error();
    x_tool({"xdotool", "windowfocus", "--sync", window});
    x_tool({"xdotool", "keydown", "x"});
    const auto exit = game.wait(milliseconds(5000));
    ASSERT_TRUE(exit) << "still running";
    EXPECT_EQ(exit->code, 0);
    EXPECT_EQ(game.standard_output(), glimtok::testing::kFarewellOutput);
    EXPECT_EQ(game.standard_error(), "");
  }
  std::optional<XwdImage> grab(const std::string& window) {
    return testing::parse_xwd(x_tool({"xwd", "-silent", "-id", window}));
  }
  // Waits until the game's window shows in the compositor's output at least
  // as large as its smallest size.
  std::optional<Box> game_window(const std::string& compositor, int min_width, int min_height) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      if (auto image = grab(compositor)) {
        // Before its first frame the compositor's output is black all over.
        const auto box = game_box(*image, min_width);
        if (box && box->height >= min_height && box->width < image->width) {
          // Once more, so that the picture is whole.
          std::this_thread::sleep_for(milliseconds(200));
          return box;
        }
      }
      std::this_thread::sleep_for(milliseconds(50));
    }
    return std::nullopt;
  }

  std::unique_ptr<VirtualDisplay> display_;
};

TEST_F(OnWayland, TheGameRunsNativelyTakesXFromTheCompositorAndSaysFarewell) {
  const Weston weston(display_.get());
  ASSERT_TRUE(weston.started()) << weston.log();
  const std::string compositor = compositor_window();
  ASSERT_FALSE(compositor.empty());
  // No X server in the game's environment: a window it shows is the compositor's.
  ChildProcess game(Command{{kGlimtok, "--quit-at-end"}, weston.client_environment()});
  // The pointer off the game's window, so that its black arrow is no part of the box.
  x_tool({"xdotool", "mousemove", "5", "5"});
  ASSERT_TRUE(game_window(compositor, 320, 240)) << game.standard_error();
  x_tool({"xdotool", "windowfocus", "--sync", compositor});
  x_tool({"xdotool", "key", "x"});
  const auto exit = game.wait(milliseconds(5000));
  ASSERT_TRUE(exit) << "still running";
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(game.standard_output(), glimtok::testing::kFarewellOutput);
  EXPECT_EQ(game.standard_error(), "");
}

TEST_F(OnWayland, TheWindowGivesTheCompositorTheAppIdThatNamesItsDesktopFile) {
  // A Wayland desktop finds the window's name and icon in glimtok.desktop by its app id.
  const Weston weston(display_.get(), 1, true);
  ASSERT_TRUE(weston.started()) << weston.log();
  ChildProcess requests(Command{{"weston-debug", "proto"}, weston.client_environment()});
  // Subscribed once the compositor has logged its own first words to it.
  const auto subscribed = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (requests.standard_output().empty() && std::chrono::steady_clock::now() < subscribed) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  ChildProcess game(Command{{kGlimtok}, weston.client_environment()});
  const std::string kAsked = "set_app_id(";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (requests.standard_output().find(kAsked) == std::string::npos &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  const std::string log = requests.standard_output();
  const auto asked = log.find(kAsked);
  ASSERT_NE(asked, std::string::npos) << "no app id asked for\n" << game.standard_error();
  EXPECT_EQ(log.substr(asked, log.find('\n', asked) - asked), "set_app_id(\"glimtok\")");
  EXPECT_NE(log.find("set_title(\"Glim-Tok\")"), std::string::npos);
}

TEST_F(OnWayland, TheWindowHasATitleBarAboveThePictureThatSaysItsName) {
  // Weston leaves a window's decorations to the client: SDL draws them through libdecor.
  const Weston weston(display_.get());
  ASSERT_TRUE(weston.started()) << weston.log();
  const std::string compositor = compositor_window();
  ASSERT_FALSE(compositor.empty());
  ChildProcess game(Command{{kGlimtok}, weston.client_environment()});
  x_tool({"xdotool", "mousemove", "5", "5"});
  const auto box = game_window(compositor, 320, 240);
  ASSERT_TRUE(box) << game.standard_error();
  // The bar's middle row, a dozen pixels above the picture: one colour along most of
  // its width (the compositor's own background is a pattern), and the light letters
  // of the title in the rows around it.
  const auto image = grab(compositor);
  ASSERT_TRUE(image);
  ASSERT_GE(box->y, 24) << "no room above the picture";
  std::map<std::uint32_t, int> colours;
  int light = 0;
  for (int x = box->x; x < box->x + box->width; ++x) {
    ++colours[image->at(x, box->y - 12)];
    for (int y = box->y - 20; y < box->y - 4; ++y) {
      const std::uint32_t rgb = image->at(x, y);
      if ((rgb >> 16) >= 0xC0 && ((rgb >> 8) & 0xFF) >= 0xC0 && (rgb & 0xFF) >= 0xC0) ++light;
    }
  }
  int most = 0;
  for (const auto& [colour, count] : colours) most = std::max(most, count);
  EXPECT_GE(most, box->width * 3 / 4) << "no bar above the picture at " << box->x << "," << box->y;
  EXPECT_GE(light, 40) << "no title in the bar";
}

TEST_F(OnWayland, AtScaleTwoThePictureUsesEveryPixelOfTheWindow) {
  const Weston weston(display_.get(), 2);
  ASSERT_TRUE(weston.started()) << weston.log();
  const std::string compositor = compositor_window();
  ASSERT_FALSE(compositor.empty());
  ChildProcess game(Command{{kGlimtok}, weston.client_environment()});
  x_tool({"xdotool", "mousemove", "5", "5"});
  // Twice the smallest window in pixels.
  const auto box = game_window(compositor, 640, 480);
  ASSERT_TRUE(box) << game.standard_error();
  // Our scaler's picture at the window's full pixel size, pixel for pixel; a
  // picture drawn at half the size and doubled by the compositor differs at
  // every blended seam. The compositor fades a new window in: looked at until
  // it has. The title's text cursor blinks: either phase is the picture.
  const machine::VideoMemory title = glimtok::testing::ScreenAfter("");
  std::vector<std::vector<std::uint32_t>> looks;
  for (const bool cursor : {false, true}) {
    std::vector<std::uint32_t>& expected =
        looks.emplace_back(static_cast<std::size_t>(box->width) * box->height);
    host::Scaler scaler;
    scaler.scale(machine::render_picture(title, cursor),
                 {expected.data(), box->width, box->height, box->width});
  }
  int wrong = -1;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (wrong != 0 && std::chrono::steady_clock::now() < give_up) {
    const auto image = grab(compositor);
    if (!image) continue;
    wrong = -1;
    for (const std::vector<std::uint32_t>& expected : looks) {
      int off = 0;
      for (int y = 0; y < box->height; ++y) {
        for (int x = 0; x < box->width; ++x) {
          const std::uint32_t want =
              expected[static_cast<std::size_t>(y) * box->width + x] & 0xFFFFFF;
          if (image->at(box->x + x, box->y + y) != want) ++off;
        }
      }
      if (wrong < 0 || off < wrong) wrong = off;
    }
    if (wrong != 0) std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_EQ(wrong, 0) << "in the " << box->width << "x" << box->height << " window at " << box->x
                      << "," << box->y;
}

TEST_F(OnWayland, AHeadlessCompositorHasNoSeatSoTheGameGoesToX11) {
  const Weston weston(nullptr);
  ASSERT_TRUE(weston.started()) << weston.log();
  Environment environment = weston.client_environment();

  // With no X server either, there is no window: the reason, then the program's graphics error.
  ChildProcess alone(Command{{kGlimtok, "--quit-at-end"}, environment});
  const auto alone_exit = alone.wait(milliseconds(5000));
  ASSERT_TRUE(alone_exit) << "still running";
  EXPECT_EQ(alone_exit->code, 1);
  EXPECT_EQ(alone.standard_error(),
            "glimtok: the window cannot be opened: the Wayland compositor has no seat for a "
            "window (WAYLAND_DISPLAY=glimtok-weston); start the game in a desktop session. The "
            "game's own report follows:\n" +
                without_graphics().standard_error);

  // With one, the game opens there and plays.
  expect_plays_on_x11(environment);
}

TEST_F(OnWayland, ANamedWaylandDriverOnACompositorWithoutASeatIsRefusedWithTheSameLine) {
  const Weston weston(nullptr);
  ASSERT_TRUE(weston.started()) << weston.log();
  Environment environment = weston.client_environment();
  environment["SDL_VIDEODRIVER"] = "wayland";
  ChildProcess game(Command{{kGlimtok, "--quit-at-end"}, environment});
  const auto exit = game.wait(milliseconds(5000));
  ASSERT_TRUE(exit) << "still running";
  EXPECT_EQ(exit->code, 1) << "signal " << exit->signal;
  EXPECT_EQ(game.standard_error(),
            "glimtok: the window cannot be opened: the Wayland compositor has no seat for a "
            "window (WAYLAND_DISPLAY=glimtok-weston); start the game in a desktop session. The "
            "game's own report follows:\n" +
                without_graphics().standard_error);
}

TEST_F(OnWayland, AWindowThatCannotDrawThereGivesWayToX11) {
  const Weston weston(display_.get());
  ASSERT_TRUE(weston.started()) << weston.log();
  // No EGL: the renderer that a Wayland window draws through cannot start.
  Environment environment = weston.client_environment();
  environment["__EGL_VENDOR_LIBRARY_FILENAMES"] = "/nonexistent/egl-vendor.json";

  ChildProcess alone(Command{{kGlimtok, "--quit-at-end"}, environment});
  const auto alone_exit = alone.wait(milliseconds(5000));
  ASSERT_TRUE(alone_exit) << "still running";
  EXPECT_EQ(alone_exit->code, 1);
  EXPECT_TRUE(alone.standard_error().starts_with(
      "glimtok: the window cannot be opened: the Wayland window cannot draw: "))
      << alone.standard_error();

  // With Xwayland's display (here the test's X server) the game plays there.
  expect_plays_on_x11(environment);
}

}  // namespace
}  // namespace glimtok::sdl
