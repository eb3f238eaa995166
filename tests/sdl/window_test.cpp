// The game in a real window on an X server of the test's own: keys typed
// with xdotool, the window grabbed with xwd and compared, at the centre of
// each source pixel, with the replay host's screen at the same point.
// A test that asserts elapsed wall-clock time is named in TIMING in this
// folder's CMakeLists.txt, so that it runs with the processors to itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "fullscreen_granter.h"
#include "host/common/board_icon.h"
#include "host/common/key_script.h"
#include "host/common/scaler.h"
#include "host/replay/replay.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/settings.h"
#include "host/sdl/speaker_output.h"
#include "machine/display.h"
#include "support/audio_stream.h"
#include "support/child_process.h"
#include "support/elapsed_time.h"
#include "support/file_text.h"
#include "support/png_reading.h"
#include "support/replay_run.h"
#include "support/scratch_folder.h"
#include "support/screen_compare.h"
#include "support/virtual_display.h"
#include "xwd_image.h"

extern char** environ;

namespace glimtok::sdl {
namespace {

using glimtok::testing::ChildProcess;
using glimtok::testing::Command;
using glimtok::testing::elapsed_time_checked;
using glimtok::testing::Environment;
using glimtok::testing::Exit;
using glimtok::testing::OutputTo;
using glimtok::testing::ReadFile;
using glimtok::testing::RunScript;
using glimtok::testing::ScratchFolder;
using glimtok::testing::VirtualDisplay;
using std::chrono::milliseconds;
using testing::XwdImage;

constexpr const char* kGlimtok = GLIMTOK_PROGRAM;
constexpr const char* kGlimtokReplay = GLIMTOK_REPLAY_PROGRAM;
// For the runs whose end is timed or whose last screen is not the point.
const std::vector<std::string> kQuitAtEnd = {"--quit-at-end"};

// The screen that waits for the key after the script.
machine::VideoMemory screen_after(std::string_view script) {
  return glimtok::testing::ScreenAfter(script);
}

// The screen at the start of the program's last delay in the script.
machine::VideoMemory screen_in_last_delay(std::string_view script) {
  const replay::ReplayResult result = RunScript(script);
  for (auto it = result.snapshots.rbegin(); it != result.snapshots.rend(); ++it) {
    if (it->kind == replay::SnapshotKind::Delay) return it->video;
  }
  ADD_FAILURE() << "no delay in " << script;
  return {};
}

// Source pixels the window shows in another colour at their centres, plus
// window pixels outside the 4:3 picture that are not black.
int wrong_pixels(const XwdImage& window, const machine::Picture& picture) {
  const host::Rect area = host::letterbox(window.width, window.height);
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int wx = area.x + (2 * x + 1) * area.width / (2 * picture.width);
      const int wy = area.y + (2 * y + 1) * area.height / (2 * picture.height);
      if (window.at(wx, wy) != picture.at(x, y)) ++wrong;
    }
  }
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const bool inside =
          x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
      if (!inside && window.at(x, y) != 0) ++wrong;
    }
  }
  return wrong;
}

// The source picture of the given size as the window shows it, taken at the
// centre of each source pixel.
machine::Picture sampled_picture(const XwdImage& window, int width, int height) {
  const host::Rect area = host::letterbox(window.width, window.height);
  machine::Picture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.rgb.push_back(window.at(area.x + (2 * x + 1) * area.width / (2 * width),
                                      area.y + (2 * y + 1) * area.height / (2 * height)));
    }
  }
  return picture;
}

// Asks a window to close, as a window manager's close button does.
void request_close(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) throw std::runtime_error("cannot reach " + display_name);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

// Destroys a window from a client of its own, as a hostile or confused program may.
void destroy_window(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) throw std::runtime_error("cannot reach " + display_name);
  XDestroyWindow(display, window);
  XSync(display, False);
  XCloseDisplay(display);
}

const std::string kWindowDestroyedLine = "glimtok: the window was destroyed by another program\n";

// The speaker's stream as SDL's disk driver wrote it, from its first sound on.
struct Capture {
  std::vector<std::int16_t> stream;
  std::vector<glimtok::testing::Run> runs;
};

Capture captured_audio(const std::string& path) {
  const std::string bytes = ReadFile(path);
  Capture capture;
  capture.stream.resize(bytes.size() / 2);
  std::memcpy(capture.stream.data(), bytes.data(), capture.stream.size() * 2);
  for (const auto& run : glimtok::testing::runs_of(capture.stream)) {
    if (run.sounding || !capture.runs.empty()) capture.runs.push_back(run);
  }
  return capture;
}

// Lengths in samples at 44100 Hz: a click, and the fanfare's figures and the pause between.
constexpr double kClickSamples = 2205.0;
constexpr double kFirstFigureSamples = 8820.0 + 4410.0;
constexpr double kFanfarePauseSamples = 8820.0;
constexpr double kSecondFigureSamples = 8820.0 + 17640.0;
constexpr double kMillisecondSamples = 44.1;

// The disk driver waits 3 ms per buffer of 2.9 ms, so its stream runs a
// little behind the wall clock, as a real device never runs ahead of it.
Environment disk_audio(const std::string& path) {
  return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", path}, {"SDL_DISKAUDIODELAY", "3"}};
}

// The three clicks of the match 1, A, D, I, each a click and the silence after it.
void expect_three_clicks(const Capture& audio) {
  ASSERT_GE(audio.runs.size(), 6u);
  for (std::size_t click : {0u, 2u, 4u}) {
    EXPECT_TRUE(audio.runs[click].sounding);
    if (elapsed_time_checked()) {
      EXPECT_NEAR(audio.runs[click].length, kClickSamples, kMillisecondSamples)
          << "click " << click / 2 + 1;
    }
  }
}

class GameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = std::make_unique<VirtualDisplay>(1280, 1024);
    std::filesystem::create_directories(folder_.path());
  }
  void TearDown() override {
    game_.reset();
    display_.reset();
  }

  std::string output() const { return game_->standard_output(); }
  std::string error() const { return game_->standard_error(); }

  void start_game(const Environment& extra = {}, OutputTo output = OutputTo::Captured,
                  const std::vector<std::string>& args = {}) {
    // Settings of the test's own, never the user's.
    Environment environment = display_->environment();
    environment["XDG_CONFIG_HOME"] = (folder_.path() / "config").string();
    for (const auto& [name, value] : extra) environment[name] = value;
    std::vector<std::string> argv = {kGlimtok};
    argv.insert(argv.end(), args.begin(), args.end());
    game_ = std::make_unique<ChildProcess>(Command{argv, environment, {}, output});
    ASSERT_NO_FATAL_FAILURE(find_window());
    // Without a window manager, keys go where the focus is put.
    x_tool({"xdotool", "windowfocus", "--sync", window_});
  }

  // Waits for the game's window to appear and keeps its id.
  void find_window() {
    window_ = display_->find_window({"--name", "^Glim-Tok$"});
    ASSERT_FALSE(window_.empty()) << "no window titled Glim-Tok";
  }

  std::string x_tool(const std::vector<std::string>& argv) {
    return glimtok::testing::RunCommand({argv, display_->environment()}, std::chrono::seconds(10))
        .standard_output;
  }
  void press(const std::string& key) { x_tool({"xdotool", "key", key}); }

  std::optional<XwdImage> grab() {
    return testing::parse_xwd(x_tool({"xwd", "-silent", "-id", window_}));
  }

  // Waits until the window shows the screen (the text cursor in either phase
  // of its blink), and reports what it showed last otherwise.
  void expect_shows(const machine::VideoMemory& screen, const std::string& what) {
    expect_shows_one_of(
        {machine::render_picture(screen, false), machine::render_picture(screen, true)}, what);
  }

  // Waits until the window shows one of the pictures.
  void expect_shows_one_of(const std::vector<machine::Picture>& looks, const std::string& what) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int wrong = -1;
    std::string size;
    while (std::chrono::steady_clock::now() < give_up) {
      if (auto image = grab()) {
        size = std::to_string(image->width) + "x" + std::to_string(image->height);
        wrong = -1;
        for (const machine::Picture& look : looks) {
          const int off = wrong_pixels(*image, look);
          if (wrong < 0 || off < wrong) wrong = off;
        }
        if (wrong == 0) return;
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    ADD_FAILURE() << what << ": " << wrong << " pixels wrong in the " << size << " window";
  }

  // The final screen that glimtok-replay records for the same keys, as it wrote it.
  machine::Picture replay_final_png(const std::string& script) {
    const std::filesystem::path out = folder_.path() / "replay";
    glimtok::testing::RunCommand({{kGlimtokReplay, "--out", out.string(), script}});
    auto picture = glimtok::testing::ReadPng(out / "final.png");
    EXPECT_TRUE(picture) << "no final.png for " << script;
    return picture.value_or(machine::Picture{});
  }

  // Waits until the window's title is the one given.
  void expect_title(const std::string& title) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (window_title() != title && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(window_title(), title);
  }

  std::string window_title() {
    const std::string name = x_tool({"xdotool", "getwindowname", window_});
    return name.substr(0, name.find('\n'));
  }

  // Types x at the title menu, sees the farewell stay in the window as the
  // replay of the script left it, with the replay's standard output written,
  // and answers it with a key, which ends the game with 0.
  void leave_as_the_replay_of(const std::string& script) {
    press("x");
    expect_shows_one_of({replay_final_png(script)}, "the farewell");
    EXPECT_EQ(window_title(), "Glim-Tok (ended)");
    EXPECT_EQ(output(), RunScript(script).standard_output) << "written before the last screen";
    ASSERT_FALSE(game_->wait(milliseconds(300))) << "ended without a key";
    press("space");
    const auto exit = wait_for_end();
    ASSERT_TRUE(exit) << "still running";
    EXPECT_EQ(exit->code, 0);
    EXPECT_EQ(output(), RunScript(script).standard_output);
  }

  std::optional<Exit> wait_for_end(milliseconds timeout = milliseconds(5000)) {
    return game_->wait(timeout);
  }

  std::unique_ptr<VirtualDisplay> display_;
  ScratchFolder folder_{"glimtok-window"};
  std::unique_ptr<ChildProcess> game_;
  std::string window_;
};

// The same, for the tests that also check elapsed wall-clock time.
class TimedGameWindow : public GameWindow {};

// What a dock or a task switcher reads from a window: its class and its icon.
struct WindowIdentity {
  std::string instance;
  std::string window_class;
  std::vector<unsigned long> icon;  // _NET_WM_ICON: width, height, then ARGB pixels
};

WindowIdentity identity_of(const std::string& display_name, const std::string& window) {
  WindowIdentity identity;
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return identity;
  const auto id = static_cast<::Window>(std::stoul(window));
  XClassHint hint{};
  if (XGetClassHint(display, id, &hint) != 0) {
    identity.instance = hint.res_name;
    identity.window_class = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, id, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 16,
                         False, AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
      data != nullptr) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    identity.icon.assign(values, values + count);
    XFree(data);
  }
  XCloseDisplay(display);
  return identity;
}

TEST_F(GameWindow, IsNamedAsItsDesktopEntryAndShowsTheBoardIcon) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  const WindowIdentity identity = identity_of(display_->name(), window_);
  EXPECT_EQ(identity.instance, "glimtok");
  EXPECT_EQ(identity.window_class, "glimtok");
  const machine::Picture icon = host::board_icon(48);
  ASSERT_EQ(identity.icon.size(), 2 + icon.rgb.size());
  EXPECT_EQ(identity.icon[0], 48u);
  EXPECT_EQ(identity.icon[1], 48u);
  for (std::size_t i = 0; i < icon.rgb.size(); ++i) {
    ASSERT_EQ(identity.icon[2 + i] & 0xFFFFFFFF, 0xFF000000 | icon.rgb[i]) << "pixel " << i;
  }
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
}

TEST_F(GameWindow, ShowsTheTitleAndThePoemAsTheReplayDoesAndXSaysFarewell) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  const auto title = grab();
  ASSERT_TRUE(title);
  // Three times 320x240 is the largest multiple within three quarters of 1280x1024.
  EXPECT_EQ(title->width, 960);
  EXPECT_EQ(title->height, 720);

  press("2");
  press("p");
  expect_shows(screen_after("2p"), "the poem");
  press("x");
  expect_shows(screen_after("2px"), "the title menu after the poem");

  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("2pxx"));
  EXPECT_EQ(error(), "");
}

struct PlacementCase {
  std::string name;
  std::vector<std::string> args;
  int width;
  int height;
};

void PrintTo(const PlacementCase& placement, std::ostream* out) {
  *out << placement.name;
}

class WindowOptions : public GameWindow, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(WindowOptions, SizeTheWindowAndShowTheTitleInIt) {
  const PlacementCase& placement = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, placement.args));
  expect_shows(screen_after(""), "the title menu");
  const auto title = grab();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->width, placement.width);
  EXPECT_EQ(title->height, placement.height);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowOptions,
    ::testing::Values(PlacementCase{"ScaleTwo", {"--scale=2"}, 640, 480},
                      PlacementCase{"ScaleFour", {"--scale", "4"}, 1280, 960},
                      // No larger than the test's 1280x1024 screen, and 4:3 there.
                      PlacementCase{"ScaleSixteen", {"--scale", "16"}, 1280, 960},
                      PlacementCase{
                          "WindowAfterFullscreen", {"--fullscreen", "--window"}, 960, 720}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameWindow, KeepsFourByThreeWhenResized) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  for (const auto& [width, height] : {std::pair{1000, 500}, std::pair{700, 860}}) {
    x_tool({"xdotool", "windowsize", "--sync", window_, std::to_string(width),
            std::to_string(height)});
    expect_shows(screen_after(""),
                 "the title menu at " + std::to_string(width) + "x" + std::to_string(height));
  }
}

// CPU time that one thread of a process has used so far: clock ticks of user
// and system time, and the scheduler's nanoseconds where the kernel counts them.
struct ThreadCpu {
  long long ticks = 0;
  std::optional<long long> ns;
};

ThreadCpu thread_cpu(pid_t pid, pid_t thread) {
  const std::filesystem::path task =
      std::filesystem::path("/proc") / std::to_string(pid) / "task" / std::to_string(thread);
  const std::string stat = ReadFile(task / "stat");
  // The fields after the command's name, which is in parentheses and may hold spaces:
  // the state is the first of them, utime the 12th and stime the 13th.
  std::istringstream rest(stat.substr(stat.rfind(')') + 1));
  std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
  ThreadCpu cpu;
  if (fields.size() < 13) {
    ADD_FAILURE() << "cannot read " << task / "stat";
    return cpu;
  }
  cpu.ticks = std::stoll(fields[11]) + std::stoll(fields[12]);
  std::istringstream schedstat(ReadFile(task / "schedstat"));
  long long ns = 0;
  if (schedstat >> ns) cpu.ns = ns;
  return cpu;
}

TEST_F(GameWindow, WaitsAtTheTitleMenuWithoutUsingTheCpu) {
  // No audio device, so that no audio thread runs (SDL's dummy driver's would wake all
  // the time); the program's own thread is the one that must sleep.
  ASSERT_NO_FATAL_FAILURE(start_game({{"SDL_AUDIODRIVER", "no-such-driver"}}));
  expect_shows(screen_after(""), "the title menu");
  // Focus and the first presents have been answered by now.
  std::this_thread::sleep_for(milliseconds(500));
  const pid_t main_thread = game_->pid();
  const ThreadCpu before = thread_cpu(game_->pid(), main_thread);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const ThreadCpu after = thread_cpu(game_->pid(), main_thread);
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "ended while it should wait for a key";
  EXPECT_EQ(after.ticks - before.ticks, 0) << "clock ticks in 3 s";
  if (before.ns && after.ns) {
    EXPECT_EQ(*after.ns - *before.ns, 0) << "ns on a CPU in 3 s";
  }

  // It was waiting for a key all along: x still says farewell.
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
  EXPECT_EQ(error(), "");
}

TEST_F(TimedGameWindow, ClosingItDuringTheLongPauseEndsTheGameWithin100ms) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  // A match whose third move takes the last circle: the fanfare, then 3000 ms.
  for (const char* key : {"1", "a", "d", "i"}) press(key);
  expect_shows(screen_in_last_delay("1adi"), "the end of the match");
  // Well past the fanfare's 1100 ms, well within the pause.
  std::this_thread::sleep_for(milliseconds(1500));
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "ended before the window was closed";

  const auto closed = std::chrono::steady_clock::now();
  request_close(display_->name(), std::stoul(window_));
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - closed, milliseconds(100));
  }
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), "");
}

// The match 1, A, D, I as its sound reached the device: each length within 1 ms.
void expect_the_matchs_sound(const std::string& audio) {
  if (!elapsed_time_checked()) return;
  const Capture sound = captured_audio(audio);
  const std::vector<glimtok::testing::Run>& runs = sound.runs;
  const std::vector<std::int16_t>& stream = sound.stream;
  // Click, silence, click, silence, the last click, a moment's silence while
  // the end texts are drawn, the first figure, the pause, the second figure.
  // The program's own work between a tone and its delay counts as on DOS, so
  // a length may differ from its delay's by a sample or so; 1 ms is allowed.
  ASSERT_GE(runs.size(), 9u);
  const std::size_t last = runs.size() - 1;
  EXPECT_FALSE(runs[last].sounding);
  const glimtok::testing::Run& second_figure = runs[last - 1];
  const glimtok::testing::Run& pause = runs[last - 2];
  const glimtok::testing::Run& first_figure = runs[last - 3];
  constexpr double kMillisecond = 44.1;
  for (std::size_t click : {0u, 2u, 4u}) {
    EXPECT_NEAR(runs[click].length, 2205.0, kMillisecond) << "click " << click / 2 + 1;
  }
  EXPECT_NEAR(first_figure.length, 8820.0 + 4410.0, kMillisecond);
  EXPECT_NEAR(pause.length, 8820.0, kMillisecond);
  EXPECT_NEAR(second_figure.length, 8820.0 + 17640.0, kMillisecond);
  // 600 Hz for 200 ms, then 900 Hz: about 240 and 180 or 720 half cycles.
  EXPECT_NEAR(glimtok::testing::sign_changes(stream, first_figure.start, 8820), 239, 1);
  EXPECT_NEAR(glimtok::testing::sign_changes(stream, first_figure.start + 8820, 4410), 179, 1);
  EXPECT_NEAR(glimtok::testing::sign_changes(stream, second_figure.start, 8820), 239, 1);
  EXPECT_NEAR(glimtok::testing::sign_changes(stream, second_figure.start + 8820, 17640), 719, 1);
}

TEST_F(TimedGameWindow, SoundsTheMatchsClicksAndFanfareWithinAMillisecond) {
  // SDL's disk driver waits 3 ms per buffer of 2.9 ms, so its stream runs
  // a little behind the wall clock, as a real device never runs ahead of it.
  const std::string audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio), OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  for (const char* key : {"1", "a", "d", "i"}) press(key);
  expect_shows(screen_after("1adi"), "the title menu after the match");
  x_tool({"xdotool", "keydown", "x"});
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(error(), "");

  expect_the_matchs_sound(audio);
}

// Busy threads on every core for as long as they live, at a lower priority,
// as a build in the background keeps a desktop's cores busy.
class Load {
 public:
  Load() {
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
      threads_.emplace_back([this] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNice);
        while (!stop_) {
        }
      });
    }
  }
  ~Load() {
    stop_ = true;
    for (auto& thread : threads_) thread.join();
  }

 private:
  static constexpr int kNice = 10;
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> threads_;
};

TEST_F(TimedGameWindow, SoundsAWholeMatchWithoutAGapOrALongerToneOnAMachineUnderLoad) {
  const std::string audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio), OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  {
    const Load load;
    for (const char* key : {"1", "a", "d", "i"}) press(key);
    expect_shows(screen_after("1adi"), "the title menu after the match");
  }
  x_tool({"xdotool", "keydown", "x"});
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  expect_the_matchs_sound(audio);
}

class FailedOutput : public GameWindow, public ::testing::WithParamInterface<OutputTo> {};

TEST_P(FailedOutput, MakesTheFarewellARunTimeErrorWithExit101) {
  // The replay host's run whose every write to standard output fails.
  std::string replay_error;
  replay::ReplayOptions options;
  options.keys = std::get<std::vector<host::ScriptKey>>(host::parse_key_script("x"));
  options.on_write = [&](bool error_stream, std::string_view bytes) {
    if (error_stream) replay_error += bytes;
    return error_stream;
  };
  const replay::ReplayResult replay = replay::run_replay(options);
  ASSERT_EQ(replay.exit_code, 101);

  ASSERT_NO_FATAL_FAILURE(start_game({}, GetParam()));
  expect_shows(screen_after(""), "the title menu");
  press("x");
  // The text screen as it stood when the write failed.
  expect_shows(replay.final_screen.video, "the last screen");
  ASSERT_FALSE(game_->wait(milliseconds(300))) << "ended without a key";
  press("Return");
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit) << "still running";
  EXPECT_EQ(exit->code, 101);
  EXPECT_TRUE(error().starts_with("Runtime error 101 at ")) << error();
  EXPECT_EQ(error(), replay_error);
}

constexpr std::array<const char*, 4> kOutputNames = {"File", "FullDevice", "ClosedPipe", "Closed"};

std::string output_name(const ::testing::TestParamInfo<OutputTo>& info) {
  return kOutputNames[static_cast<std::size_t>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Outputs, FailedOutput,
                         ::testing::Values(OutputTo::FullDevice, OutputTo::ClosedPipe,
                                           OutputTo::Closed),
                         output_name);

struct AudioCase {
  std::string name;
  Environment environment;  // beside the test's own
};

void PrintTo(const AudioCase& audio, std::ostream* out) {
  *out << audio.name;
}

class WindowWithoutAudio : public GameWindow, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(WindowWithoutAudio, LeavesTheGameSilentAndStandardErrorClean) {
  // The machine has neither a sound card nor a sound server: ALSA, sndio (over
  // ALSA) and PipeWire's client library would print their failures, when the
  // window opens the audio output and at the first tone, a practice click.
  Environment environment = GetParam().environment;
  const std::filesystem::path runtime = folder_.path() / "runtime";
  std::filesystem::create_directories(runtime);
  if (!environment.contains("XDG_RUNTIME_DIR")) environment["XDG_RUNTIME_DIR"] = runtime.string();
  ASSERT_NO_FATAL_FAILURE(start_game(environment));
  expect_shows(screen_after(""), "the title menu");
  press("3");
  press("i");
  expect_shows(screen_after("3i"), "practice after a click");
  press("x");
  expect_shows(screen_after("3ix"), "the title menu after practice");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("3ixx"));
  EXPECT_EQ(error(), "");
}

// An empty variable is an unset one. A runtime folder without PipeWire's socket is
// the test's own; without any, PipeWire looks in none.
INSTANTIATE_TEST_SUITE_P(
    Drivers, WindowWithoutAudio,
    ::testing::Values(
        AudioCase{"TheMachinesOwn", {{"SDL_AUDIODRIVER", std::nullopt}}},
        AudioCase{"TheMachinesOwnWithoutARuntimeFolder",
                  {{"SDL_AUDIODRIVER", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}}},
        AudioCase{"Empty", {{"SDL_AUDIODRIVER", ""}}},
        AudioCase{"Alsa", {{"SDL_AUDIODRIVER", "alsa"}}},
        AudioCase{"Sndio", {{"SDL_AUDIODRIVER", "sndio"}}},
        AudioCase{"PipeWire", {{"SDL_AUDIODRIVER", "pipewire"}}},
        AudioCase{"PipeWireRemoteMissing",
                  {{"SDL_AUDIODRIVER", std::nullopt}, {"PIPEWIRE_REMOTE", "/nonexistent/pw"}}},
        AudioCase{"NoSuchDriver", {{"SDL_AUDIODRIVER", "no-such-driver"}}}),
    [](const auto& info) { return info.param.name; });

// Ctrl+Break from the terminal while the match's end sounds and waits.
class TimedInterruptInADelay : public GameWindow,
                               public ::testing::WithParamInterface<milliseconds> {};

TEST_P(TimedInterruptInADelay, TakesEffectAtTheKeyReadAfterTheDelaysAndLeavesTheSpeakerSilent) {
  const std::string audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio), OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  for (const char* key : {"1", "a", "d"}) press(key);
  expect_shows(screen_after("1ad"), "the board before the last move");
  const auto last_move = std::chrono::steady_clock::now();
  press("i");
  std::this_thread::sleep_until(last_move + GetParam());
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "ended before the interrupt";
  game_->send(SIGINT);
  const auto exit = game_->wait(milliseconds(8000));
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), "^C\n");
  // The click, the fanfare and the 3000 ms pause all run out first: 4150 ms.
  if (elapsed_time_checked()) {
    EXPECT_GE(exit->when - last_move, milliseconds(4100));
  }
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - last_move, milliseconds(5000));
  }

  const Capture sound = captured_audio(audio);
  ASSERT_NO_FATAL_FAILURE(expect_three_clicks(sound));
  // The whole fanfare, then silence to the end.
  ASSERT_EQ(sound.runs.size(), 10u);
  if (elapsed_time_checked()) {
    EXPECT_NEAR(sound.runs[6].length, kFirstFigureSamples, kMillisecondSamples);
    EXPECT_NEAR(sound.runs[7].length, kFanfarePauseSamples, kMillisecondSamples);
    EXPECT_NEAR(sound.runs[8].length, kSecondFigureSamples, kMillisecondSamples);
  }
  EXPECT_FALSE(sound.runs[9].sounding);
}

// After the last move: in the fanfare's second figure, and in the pause after the fanfare.
INSTANTIATE_TEST_SUITE_P(Moments, TimedInterruptInADelay,
                         ::testing::Values(milliseconds(800), milliseconds(2500)),
                         [](const auto& info) {
                           return std::to_string(info.param.count()) + "ms";
                         });

// What ends the game in the fanfare.
enum class Ending : std::uint8_t {
  Signal,               // sent to the process
  WindowClosed,         // as a window manager's close button does
  ServerKilled,         // the X server ends
  WindowKilled,         // the connection cut, as xdotool windowkill does
  WindowDestroyed,      // by another client
  SignalServerStopped,  // a signal while the X server is stopped
};

struct FanfareEndCase {
  std::string name;
  Ending ending;
  int signal = 0;
  milliseconds within = milliseconds(100);
  bool display_gone = false;      // our line that says so on standard error
  bool window_destroyed = false;  // our line that says so on standard error
};

void PrintTo(const FanfareEndCase& end, std::ostream* out) {
  *out << end.name;
}

class TimedEndInTheFanfare : public GameWindow,
                             public ::testing::WithParamInterface<FanfareEndCase> {};

TEST_P(TimedEndInTheFanfare, EndsWithinItsLimitAt255AndCutsTheTone) {
  const FanfareEndCase& end = GetParam();
  const std::string audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio)));
  expect_shows(screen_after(""), "the title menu");
  for (const char* key : {"1", "a", "d", "i"}) press(key);
  // Shown from the fanfare's first delay on; the fanfare lasts 1100 ms.
  expect_shows(screen_in_last_delay("1adi"), "the end of the match");
  std::this_thread::sleep_for(milliseconds(400));
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "ended before it was asked to";

  if (end.ending == Ending::SignalServerStopped) display_->signal_server(SIGSTOP);
  const auto asked = std::chrono::steady_clock::now();
  switch (end.ending) {
    case Ending::Signal:
    case Ending::SignalServerStopped:
      game_->send(end.signal);
      break;
    case Ending::WindowClosed:
      request_close(display_->name(), std::stoul(window_));
      break;
    case Ending::ServerKilled:
      display_->signal_server(SIGKILL);
      break;
    case Ending::WindowKilled:
      x_tool({"xdotool", "windowkill", window_});
      break;
    case Ending::WindowDestroyed:
      destroy_window(display_->name(), std::stoul(window_));
      break;
  }
  const auto exit = wait_for_end();
  if (end.ending == Ending::SignalServerStopped) display_->signal_server(SIGCONT);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(exit->signal, 0);
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - asked, end.within);
  }
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), end.display_gone
                         ? "glimtok: the display went away (DISPLAY=" + display_->name() + ")\n"
                     : end.window_destroyed ? kWindowDestroyedLine
                                            : "");

  // The fanfare as far as it came, and nothing sounds after it stopped: its
  // first figure whole before a second one starts, the second never whole.
  const Capture sound = captured_audio(audio);
  ASSERT_NO_FATAL_FAILURE(expect_three_clicks(sound));
  std::vector<glimtok::testing::Run> fanfare;
  for (std::size_t i = 6; i < sound.runs.size(); ++i) {
    if (sound.runs[i].sounding) fanfare.push_back(sound.runs[i]);
  }
  ASSERT_LE(fanfare.size(), 2u);
  if (!elapsed_time_checked()) return;
  if (fanfare.size() == 2) {
    EXPECT_NEAR(fanfare[0].length, kFirstFigureSamples, kMillisecondSamples);
    EXPECT_LT(fanfare[1].length, kSecondFigureSamples - kMillisecondSamples);
  } else if (fanfare.size() == 1) {
    EXPECT_LE(fanfare[0].length, kFirstFigureSamples + kMillisecondSamples);
  }
}

// With the server stopped, nothing it should answer comes: the end takes the deadline.
INSTANTIATE_TEST_SUITE_P(
    Ways, TimedEndInTheFanfare,
    ::testing::Values(
        FanfareEndCase{"SIGTERM", Ending::Signal, SIGTERM},
        FanfareEndCase{"SIGHUP", Ending::Signal, SIGHUP},
        FanfareEndCase{"WindowClosed", Ending::WindowClosed},
        FanfareEndCase{"ServerKilled", Ending::ServerKilled, 0, milliseconds(100), true},
        FanfareEndCase{"WindowKilled", Ending::WindowKilled, 0, milliseconds(200), true},
        FanfareEndCase{"WindowDestroyed", Ending::WindowDestroyed, 0, milliseconds(100), false,
                       true},
        FanfareEndCase{"SIGTERMServerStopped", Ending::SignalServerStopped, SIGTERM,
                       milliseconds(500)},
        FanfareEndCase{"SIGHUPServerStopped", Ending::SignalServerStopped, SIGHUP,
                       milliseconds(500)}),
    [](const auto& info) { return info.param.name; });

// Standard output a pipe of one page that nobody reads: the poem, shown again
// and again, fills it, and a write of the next one waits for good.
class TimedBlockedOutput : public GameWindow, public ::testing::WithParamInterface<FanfareEndCase> {
 protected:
  // The text screen as the window shows it once resized to the size.
  machine::Picture picture_at(int width, int height) {
    // At the screen's corner, so that the size fits on the screen.
    x_tool({"xdotool", "windowmove", "--sync", window_, "0", "0"});
    x_tool({"xdotool", "windowsize", "--sync", window_, std::to_string(width),
            std::to_string(height)});
    // Time to present, if it does.
    std::this_thread::sleep_for(milliseconds(300));
    const auto image = grab();
    if (!image || image->width != width) {
      ADD_FAILURE() << "the window did not take " << width << "x" << height << ": "
                    << (image ? std::to_string(image->width) + "x" + std::to_string(image->height)
                              : std::string("no image"));
      return {};
    }
    return sampled_picture(*image, 640, 200);
  }

  // Waits until the pipe's content stops growing, and gives it.
  int settled_output_bytes() {
    int bytes = game_->unread_output_bytes();
    for (int looks = 0; looks < 50; ++looks) {
      std::this_thread::sleep_for(milliseconds(100));
      const int now = game_->unread_output_bytes();
      if (now == bytes) return bytes;
      bytes = now;
    }
    return bytes;
  }
};

TEST_P(TimedBlockedOutput, LeavesTheWindowRepaintingAndEndsWithin100ms) {
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::UnreadPipe));
  expect_shows(screen_after(""), "the title menu");
  const int poem = static_cast<int>(RunScript("2p").standard_output.size());
  const int capacity = game_->unread_pipe_capacity();
  ASSERT_GT(poem, 0);
  int poems = 0;
  for (; (poems + 1) * poem <= capacity; ++poems) {
    press("2");
    press("p");
    ASSERT_EQ(settled_output_bytes(), (poems + 1) * poem) << "poem " << poems + 1;
    press("x");
    expect_shows(screen_after("2px"), "the title menu after poem " + std::to_string(poems + 1));
  }
  press("2");
  press("p");
  const int written = settled_output_bytes();
  ASSERT_GE(written, poems * poem);
  ASSERT_LT(written, (poems + 1) * poem) << "the last poem went into the pipe whole";
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "ended while its write waited";

  // Resized, the window shows the poem as far as it came: at twice and at
  // once its size, where every source pixel is exact, the same picture but for
  // the text cursor's blink (at most one cell's pixels).
  const machine::Picture twice = picture_at(1280, 960);
  ASSERT_GT(std::ranges::count_if(twice.rgb, [](std::uint32_t pixel) { return pixel != 0; }), 0);
  const machine::Picture once = picture_at(640, 480);
  ASSERT_EQ(once.rgb.size(), twice.rgb.size());
  int different = 0;
  for (std::size_t i = 0; i < once.rgb.size(); ++i) different += once.rgb[i] != twice.rgb[i];
  EXPECT_LE(different, 64);

  const auto asked = std::chrono::steady_clock::now();
  if (GetParam().ending == Ending::Signal) {
    game_->send(GetParam().signal);
  } else {
    request_close(display_->name(), std::stoul(window_));
  }
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(exit->signal, 0);
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - asked, milliseconds(100));
  }
  EXPECT_EQ(error(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, TimedBlockedOutput,
                         ::testing::Values(FanfareEndCase{"SIGTERM", Ending::Signal, SIGTERM},
                                           FanfareEndCase{"SIGHUP", Ending::Signal, SIGHUP},
                                           FanfareEndCase{"WindowClosed", Ending::WindowClosed}),
                         [](const auto& info) { return info.param.name; });

struct EndCase {
  std::string name;
  int signal;       // sent to the process, or 0
  std::string key;  // typed in the window otherwise
  std::string error;
  std::vector<std::string> args;
};

void PrintTo(const EndCase& end, std::ostream* out) {
  *out << end.name;
}

class TimedGameEnd : public GameWindow, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TimedGameEnd, AtTheTitleMenuEndsTheGameWithin100msAt255) {
  const EndCase& end = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, end.args));
  expect_shows(screen_after(""), "the title menu");
  const auto asked = std::chrono::steady_clock::now();
  if (end.signal != 0) {
    game_->send(end.signal);
  } else {
    x_tool({"xdotool", "keydown", end.key});
  }
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(exit->signal, 0);
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - asked, milliseconds(100));
  }
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), end.error);
}

INSTANTIATE_TEST_SUITE_P(SignalsAndKeys, TimedGameEnd,
                         ::testing::Values(EndCase{"SIGTERM", SIGTERM, "", "", {}},
                                           EndCase{"SIGHUP", SIGHUP, "", "", {}},
                                           EndCase{"SIGINT", SIGINT, "", "^C\n", kQuitAtEnd},
                                           EndCase{"CtrlPause", 0, "ctrl+Pause", "^C\n",
                                                   kQuitAtEnd}),
                         [](const auto& info) { return info.param.name; });

// A signal at a fixed moment after exec, while the game is still starting.
class TimedEarlySignal : public GameWindow, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TimedEarlySignal, EndsTheGameAt255WhenItComesWithinTheFirstMilliseconds) {
  if (!GLIMTOK_STATIC_LAUNCHER) GTEST_SKIP() << "the launcher of this build is linked dynamically";
  const EndCase& end = GetParam();
  Environment environment = display_->environment();
  environment["XDG_CONFIG_HOME"] = (folder_.path() / "config").string();
  for (const int delay_ms : {1, 2, 3, 4, 5, 6, 8, 10, 15, 25, 50}) {
    // A loaded machine can keep the new process off the processor for a few
    // milliseconds after exec, before any code of ours runs; a second start
    // tells that from a fault, which ends every start by the signal.
    std::optional<Exit> exit;
    std::string output;
    std::string error;
    for (int start = 0; start < 2 && (!exit || exit->signal != 0); ++start) {
      // A SIGINT is the program's Ctrl+Break, whose last screen would stay.
      ChildProcess game(Command{{kGlimtok, "--quit-at-end"}, environment});
      std::this_thread::sleep_until(game.execed() + milliseconds(delay_ms));
      game.send(end.signal);
      exit = game.wait(milliseconds(5000));
      ASSERT_TRUE(exit) << "still running after the signal at " << delay_ms << " ms";
      output = game.standard_output();
      error = game.standard_error();
    }
    EXPECT_EQ(exit->signal, 0) << "at " << delay_ms << " ms";
    EXPECT_EQ(exit->code, 255) << "at " << delay_ms << " ms";
    EXPECT_EQ(output, "") << "at " << delay_ms << " ms";
    EXPECT_EQ(error, end.error) << "at " << delay_ms << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, TimedEarlySignal,
                         ::testing::Values(EndCase{"SIGTERM", SIGTERM, "", "", {}},
                                           EndCase{"SIGHUP", SIGHUP, "", "", {}},
                                           EndCase{"SIGINT", SIGINT, "", "^C\n", {}}),
                         [](const auto& info) { return info.param.name; });

// How the last screen is answered.
enum class Answer : std::uint8_t { Key, Click, Close, Signal };

struct LastScreenCase {
  std::string name;
  std::string keys;    // typed at the title menu, for xdotool
  std::string script;  // the same keys for the replay
  int end_signal;      // sent to end the program, or 0
  Answer answer;
  int answer_signal;  // for Answer::Signal
  int exit_code;
  std::string error;
};

void PrintTo(const LastScreenCase& last, std::ostream* out) {
  *out << last.name;
}

class TimedLastScreen : public GameWindow, public ::testing::WithParamInterface<LastScreenCase> {};

TEST_P(TimedLastScreen, StaysInTheWindowUntilAnsweredThenEndsWithItsCode) {
  const LastScreenCase& last = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  if (!last.keys.empty()) press(last.keys);
  if (last.end_signal != 0) game_->send(last.end_signal);
  expect_shows_one_of({replay_final_png(last.script)}, "the last screen");
  EXPECT_EQ(window_title(), "Glim-Tok (ended)");
  const replay::ReplayResult replay = RunScript(last.script);
  EXPECT_EQ(output(), replay.standard_output) << "written before the last screen";
  EXPECT_EQ(error(), replay.standard_error);
  // Neither the key's release nor a modifier alone answers it.
  for (const char* modifier : {"shift", "ctrl", "alt"}) press(modifier);
  ASSERT_FALSE(game_->wait(milliseconds(300))) << "ended unanswered";

  if (last.answer == Answer::Click) {
    x_tool({"xdotool", "mousemove", "--sync", "--window", window_, "100", "100"});
  }
  const auto answered = std::chrono::steady_clock::now();
  switch (last.answer) {
    case Answer::Key:
      press("Return");
      break;
    case Answer::Click:
      x_tool({"xdotool", "click", "--delay", "1", "1"});
      break;
    case Answer::Close:
      request_close(display_->name(), std::stoul(window_));
      break;
    case Answer::Signal:
      game_->send(last.answer_signal);
      break;
  }
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, last.exit_code);
  EXPECT_EQ(exit->signal, 0);
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - answered, milliseconds(100));
  }
  EXPECT_EQ(output(), replay.standard_output);
  EXPECT_EQ(error(), last.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimedLastScreen,
    ::testing::Values(
        LastScreenCase{"FarewellThenKey", "x", "x", 0, Answer::Key, 0, 0, ""},
        LastScreenCase{"FarewellThenClick", "x", "x", 0, Answer::Click, 0, 0, ""},
        LastScreenCase{"FarewellThenClose", "x", "x", 0, Answer::Close, 0, 0, ""},
        // Ctrl+C in the terminal ends the process, whatever the program's own code.
        LastScreenCase{"FarewellThenCtrlC", "x", "x", 0, Answer::Signal, SIGINT, 255, ""},
        LastScreenCase{"FarewellThenSIGTERM", "x", "x", 0, Answer::Signal, SIGTERM, 255, ""},
        LastScreenCase{"FarewellThenSIGHUP", "x", "x", 0, Answer::Signal, SIGHUP, 255, ""},
        LastScreenCase{"CtrlPauseThenKey", "ctrl+Pause", "{CtrlBreak}", 0, Answer::Key, 0, 255,
                       "^C\n"},
        LastScreenCase{"CtrlPauseThenClose", "ctrl+Pause", "{CtrlBreak}", 0, Answer::Close, 0, 255,
                       "^C\n"},
        LastScreenCase{"InterruptThenClick", "", "{CtrlBreak}", SIGINT, Answer::Click, 0, 255,
                       "^C\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(TimedGameWindow, QuitAtEndClosesTheWindowWithTheFarewell) {
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  const auto asked = std::chrono::steady_clock::now();
  x_tool({"xdotool", "keydown", "x"});
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - asked, milliseconds(100));
  }
  EXPECT_EQ(output(), RunScript("x").standard_output);
}

// The game started in a terminal of its own (a pseudo-terminal whose driver
// echoes Ctrl+C as "^C" and sends SIGINT), and all that the terminal showed.
class GameInATerminal : public GameWindow {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
    GameWindow::TearDown();
  }

  void start_in_terminal() {
    std::vector<std::string> variables;
    const Environment environment = display_->environment();
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      if (!environment.contains(text.substr(0, text.find('=')))) variables.push_back(text);
    }
    for (const auto& [name, value] : environment) {
      if (value) variables.push_back(name + "=" + *value);
    }
    variables.push_back("XDG_CONFIG_HOME=" + (folder_.path() / "config").string());
    std::vector<char*> variable_pointers;
    for (std::string& variable : variables) variable_pointers.push_back(variable.data());
    variable_pointers.push_back(nullptr);
    std::string program = kGlimtok;
    std::string quit_at_end = kQuitAtEnd[0];
    char* argv[] = {program.data(), quit_at_end.data(), nullptr};
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::execve(argv[0], argv, variable_pointers.data());
      ::_exit(127);
    }
    ASSERT_NO_FATAL_FAILURE(find_window());
  }

  // Everything the terminal showed until the game ended, and its exit status.
  std::pair<std::string, int> shown_until_the_end() {
    std::string shown;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pollfd readable{terminal_, POLLIN, 0};
    while (std::chrono::steady_clock::now() < give_up && ::poll(&readable, 1, 100) >= 0) {
      if ((readable.revents & (POLLIN | POLLHUP)) == 0) continue;
      std::array<char, 256> buffer{};
      const ssize_t got = ::read(terminal_, buffer.data(), buffer.size());
      if (got <= 0) break;  // EIO: the game, the terminal's last user, has gone
      shown.append(buffer.data(), static_cast<std::size_t>(got));
    }
    int status = 0;
    while (std::chrono::steady_clock::now() < give_up && pid_ > 0) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
      } else {
        std::this_thread::sleep_for(milliseconds(10));
      }
    }
    if (pid_ > 0) return {shown, -1};
    return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  pid_t pid_ = -1;
  int terminal_ = -1;
};

TEST_F(GameInATerminal, CtrlCTypedThereShowsCaretCOnce) {
  ASSERT_NO_FATAL_FAILURE(start_in_terminal());
  expect_shows(screen_after(""), "the title menu");
  ASSERT_EQ(::write(terminal_, "\x03", 1), 1);
  const auto [shown, code] = shown_until_the_end();
  EXPECT_EQ(code, 255);
  // The terminal's echo, then our line end through its output processing.
  EXPECT_EQ(shown, "^C\r\n");
}

struct NoDisplayCase {
  std::string name;
  Environment environment;
  std::string reason;  // how the line on standard error ends
};

void PrintTo(const NoDisplayCase& no_display, std::ostream* out) {
  *out << no_display.name;
}

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, SaysWhyInOneLineAndTheProgramFailsAsWithoutGraphics) {
  const NoDisplayCase& no_display = GetParam();
  Environment environment = {{"DISPLAY", std::nullopt},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt},
                             {"XDG_CONFIG_HOME", std::nullopt},
                             {"HOME", "/nonexistent"}};
  for (const auto& [name, value] : no_display.environment) environment[name] = value;
  const auto started = std::chrono::steady_clock::now();
  ChildProcess game({{kGlimtok}, environment});
  const std::optional<Exit> exit = game.wait(milliseconds(5000));
  // No window, so no last screen to wait on.
  if (exit) {
    EXPECT_LT(exit->when - started, milliseconds(1000));
  }
  const std::string output = game.standard_output();
  const std::string error = game.standard_error();

  replay::ReplayOptions options;
  options.no_graphics = true;
  const replay::ReplayResult without_graphics = RunScript("", options);
  ASSERT_TRUE(exit) << "still running";
  EXPECT_EQ(exit->code, without_graphics.exit_code);
  EXPECT_EQ(output, without_graphics.standard_output);
  const std::string why = "glimtok: the window cannot be opened: ";
  const std::size_t first_line_end = error.find('\n');
  ASSERT_NE(first_line_end, std::string::npos);
  const std::string first_line = error.substr(0, first_line_end);
  EXPECT_TRUE(first_line.starts_with(why)) << first_line;
  // Why, what to do, and that the program's own report follows.
  EXPECT_TRUE(first_line.ends_with(no_display.reason +
                                   "; start the game in a desktop session. The game's own "
                                   "report follows:"))
      << first_line;
  EXPECT_EQ(error.substr(first_line_end + 1), without_graphics.standard_error);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, NoDisplay,
    ::testing::Values(
        NoDisplayCase{"NoDisplayVariable", {}, "(DISPLAY and WAYLAND_DISPLAY are not set)"},
        // Display 65535 is beyond any that Xvfb -displayfd hands out.
        NoDisplayCase{"NoServer", {{"DISPLAY", ":65535"}}, "(DISPLAY=:65535)"},
        // An empty driver variable is an unset one, never SDL's window-less fallback.
        NoDisplayCase{"EmptyDriverAndNoServer",
                      {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ":65535"}},
                      "(DISPLAY=:65535)"},
        NoDisplayCase{"WaylandWithoutARuntimeFolder",
                      {{"SDL_VIDEODRIVER", "wayland"},
                       {"WAYLAND_DISPLAY", "wayland-0"},
                       {"XDG_RUNTIME_DIR", std::nullopt}},
                      "(XDG_RUNTIME_DIR is not set)"}),
    [](const auto& info) { return info.param.name; });

// Print Screen's files in a folder, oldest first; waits until there are `count`.
std::vector<std::filesystem::path> screenshots_in(const std::filesystem::path& folder,
                                                  std::size_t count) {
  std::vector<std::filesystem::path> files;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < give_up) {
    files.clear();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
      files.push_back(entry.path());
    }
    if (files.size() >= count) break;
    std::this_thread::sleep_for(milliseconds(20));
  }
  std::ranges::sort(files, [](const auto& a, const auto& b) {
    return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
  });
  return files;
}

TEST_F(GameWindow, PrintScreenSavesTheTitleAndThePoemAsTheReplaysSnapshotsAndTypesNothing) {
  const std::filesystem::path home = folder_.path() / "home";
  std::filesystem::create_directories(home);
  ASSERT_NO_FATAL_FAILURE(start_game(
      {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (folder_.path() / "config").string()}}));
  const std::filesystem::path pictures = home / "Pictures" / "Glim-Tok";
  expect_shows(screen_after(""), "the title menu");
  press("Print");
  const auto first = screenshots_in(pictures, 1);
  ASSERT_EQ(first.size(), 1u);
  // Said once, in the title bar.
  expect_title("Glim-Tok - saved " + first[0].filename().string());
  press("2");
  press("p");
  expect_shows(screen_after("2p"), "the poem");
  press("Print");
  const auto files = screenshots_in(pictures, 2);
  ASSERT_EQ(files.size(), 2u);
  press("x");
  expect_shows(screen_after("2px"), "the title menu after the poem");
  // Had Print Screen typed a key, the poem or the title would have read it.
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("2pxx"));
  EXPECT_EQ(error(), "");

  const std::array<std::string, 2> scripts = {"", "2p"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto saved = glimtok::testing::ReadPng(files[i]);
    ASSERT_TRUE(saved) << files[i];
    // Each pixel of the replay's snapshot as an exact block, 4:3 in any viewer.
    const machine::Picture expected = machine::render_picture(screen_after(scripts[i]));
    const BlockSize block = four_by_three_block(expected.width, expected.height);
    EXPECT_EQ(saved->width, expected.width * block.width) << files[i];
    EXPECT_EQ(saved->height, expected.height * block.height) << files[i];
    EXPECT_EQ(saved->width * 3, saved->height * 4) << files[i];
    const auto source = glimtok::testing::FromBlocks(*saved, block.width, block.height);
    ASSERT_TRUE(source) << "not exact blocks: " << files[i];
    EXPECT_EQ(source->rgb, expected.rgb) << files[i];
  }
}

TEST_F(GameWindow, AChosenScreenshotKeySavesThePictureAndNeverReachesTheProgram) {
  const std::filesystem::path home = folder_.path() / "home";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(folder_.path() / "config" / "glimtok");
  std::ofstream(folder_.path() / "config" / "glimtok" / "settings") << "screenshot-key = Alt+S\n";
  ASSERT_NO_FATAL_FAILURE(start_game(
      {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (folder_.path() / "config").string()}}));
  const std::filesystem::path pictures = home / "Pictures" / "Glim-Tok";
  expect_shows(screen_after(""), "the title menu");
  press("Print");
  press("alt+s");
  const auto files = screenshots_in(pictures, 1);
  ASSERT_EQ(files.size(), 1u);
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(screenshots_in(pictures, 1).size(), 1u) << "Print Screen saved one too";
  expect_title("Glim-Tok - saved " + files[0].filename().string());
  // Had Alt+S reached the program, the title menu would have read it before x.
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
  EXPECT_EQ(error(), "");
}

TEST_F(GameWindow, PrintScreenThatCannotSaveSaysSoInOneLineAndTheGameGoesOn) {
  const std::filesystem::path home = folder_.path() / "home";
  std::filesystem::create_directories(home);
  std::ofstream(home / "Pictures") << "a file where the folder should be";
  ASSERT_NO_FATAL_FAILURE(start_game(
      {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (folder_.path() / "config").string()}}));
  expect_shows(screen_after(""), "the title menu");
  press("Print");
  press("1");
  expect_shows(screen_after("1"), "the match");
  x_tool({"xdotool", "key", "x"});
  expect_shows(screen_after("1x"), "the title menu after the match");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1xx"));
  EXPECT_EQ(error(), "glimtok: cannot save the screenshot: " +
                         (home / "Pictures" / "Glim-Tok").string() + ": Not a directory\n");
}

// An xdg-user-dir that takes a second to answer: five presses of Print Screen
// do not hold the next screen, and each is saved once it has answered.
TEST_F(TimedGameWindow, PrintScreenWithASlowPicturesToolHoldsNoScreen) {
  const std::filesystem::path tools = folder_.path() / "tools";
  const std::filesystem::path pictures = folder_.path() / "Bilder";
  std::filesystem::create_directories(tools);
  std::ofstream(tools / "xdg-user-dir")
      << "#!/bin/sh\nsleep 1\necho '" << pictures.string() << "'\n";
  std::filesystem::permissions(tools / "xdg-user-dir", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  ASSERT_NO_FATAL_FAILURE(
      start_game({{"PATH", tools.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")}}));
  expect_shows(screen_after(""), "the title menu");
  // One source pixel that the credits change, watched through a connection of
  // the test's own, times their coming to the millisecond (xwd takes 30).
  const machine::Picture title = machine::render_picture(screen_after(""));
  const machine::Picture credits = machine::render_picture(screen_after("2"));
  ASSERT_EQ(title.width, credits.width);
  int changed = 0;
  while (changed < static_cast<int>(title.rgb.size()) &&
         title.rgb[changed] == credits.rgb[changed]) {
    ++changed;
  }
  ASSERT_LT(changed, static_cast<int>(title.rgb.size()));
  const auto image = grab();
  ASSERT_TRUE(image);
  const host::Rect area = host::letterbox(image->width, image->height);
  const int x = area.x + (2 * (changed % title.width) + 1) * area.width / (2 * title.width);
  const int y = area.y + (2 * (changed / title.width) + 1) * area.height / (2 * title.height);
  Display* display = XOpenDisplay(display_->name().c_str());
  ASSERT_NE(display, nullptr);
  const auto pixel = [&] {
    XImage* one = XGetImage(display, std::stoul(window_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (one == nullptr) return std::uint32_t{0};
    const auto value = static_cast<std::uint32_t>(XGetPixel(one, 0, 0) & 0xFFFFFF);
    XDestroyImage(one);
    return value;
  };
  // From the moment the keys are all typed until the credits show, without the
  // presses before the 2 and then with them.
  const auto credits_after = [&](const std::vector<std::string>& keys) {
    std::vector<std::string> argv = {"xdotool", "key"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    x_tool(argv);
    const auto typed = std::chrono::steady_clock::now();
    const auto give_up = typed + std::chrono::seconds(10);
    while (pixel() != credits.rgb[changed] && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    const auto took = std::chrono::steady_clock::now() - typed;
    expect_shows(screen_after("2"), "the credits");
    press("x");
    expect_shows(screen_after("2x"), "the title menu after the credits");
    return took;
  };
  const auto alone = credits_after({"2"});
  const auto after_presses = credits_after({"Print", "Print", "Print", "Print", "Print", "2"});
  if (elapsed_time_checked()) {
    EXPECT_LT(after_presses - alone, milliseconds(100))
        << "alone " << std::chrono::duration_cast<milliseconds>(alone).count() << " ms";
  }
  XCloseDisplay(display);
  EXPECT_EQ(screenshots_in(pictures / "Glim-Tok", 5).size(), 5u);
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("2x2xx"));
  EXPECT_EQ(error(), "");
}

// A window that another client destroys, at the title menu where the game sends
// the display nothing, ends the game as a closed one does, and says so.
TEST_F(TimedGameWindow, DestroyedByAnotherClientEndsTheGameAt255InOneLine) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  const auto asked = std::chrono::steady_clock::now();
  destroy_window(display_->name(), std::stoul(window_));
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(exit->signal, 0);
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - asked, milliseconds(100));
  }
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), kWindowDestroyedLine);
}

// A second Ctrl+C while the first waits for the program's next key read (in
// the fanfare and its pause) ends the process at once.
TEST_F(TimedGameWindow, SecondCtrlCInTheFanfareEndsTheGameAt255Within100ms) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  for (const char* key : {"1", "a", "d", "i"}) press(key);
  expect_shows(screen_in_last_delay("1adi"), "the end of the match");
  game_->send(SIGINT);
  std::this_thread::sleep_for(milliseconds(200));
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "the first Ctrl+C ended it in the fanfare";
  const auto second = std::chrono::steady_clock::now();
  game_->send(SIGINT);
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(exit->signal, 0);
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - second, milliseconds(100));
  }
  EXPECT_EQ(output(), "");
}

// What a recorded session's file holds: its keys without their waits, and the waits.
struct Recording {
  std::string text;
  std::vector<host::ScriptKey> keys;  // wait_ms cleared
  std::vector<std::uint32_t> waits_ms;
};

Recording recording_in(const std::filesystem::path& path) {
  Recording recording{ReadFile(path), {}, {}};
  const auto parsed = host::parse_key_script(recording.text);
  if (const auto* error = std::get_if<host::ScriptError>(&parsed)) {
    ADD_FAILURE() << path << ": " << host::error_text(*error);
    return recording;
  }
  for (host::ScriptKey key : std::get<std::vector<host::ScriptKey>>(parsed)) {
    recording.waits_ms.push_back(key.wait_ms);
    key.wait_ms = 0;
    recording.keys.push_back(key);
  }
  return recording;
}

std::vector<host::ScriptKey> keys_of(std::string_view script) {
  return std::get<std::vector<host::ScriptKey>>(host::parse_key_script(script));
}

TEST_F(TimedGameWindow, RecordsAWholeMatchWithTypedAheadKeysSoThatReplayAndWatchEndAlike) {
  const std::filesystem::path file = folder_.path() / "match.keys";
  const auto started = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, {"--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  // The last move's click, fanfare and pause take 4150 ms: 3 and b wait in the
  // buffer through them, and then take practice mode and shade b.
  for (const char* key : {"1", "a", "d", "i", "3", "b"}) press(key);
  expect_shows(screen_after("1adi3b"), "practice mode after the match");
  const auto shown = std::chrono::steady_clock::now();
  const Recording recording = recording_in(file);
  // Killed: every key read so far is in the file already.
  game_->send(SIGTERM);
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(ReadFile(file), recording.text);

  EXPECT_EQ(recording.keys, keys_of("1adi3b"));
  ASSERT_EQ(recording.waits_ms.size(), 6u);
  // The waits are the time between the presses, not between the reads: 3 was
  // pressed during the cue, read only after it.
  if (elapsed_time_checked()) {
    EXPECT_LT(recording.waits_ms[4], 1000u) << recording.text;
  }
  std::uint64_t total_ms = 0;
  for (std::uint32_t wait : recording.waits_ms) total_ms += wait;
  if (elapsed_time_checked()) {
    EXPECT_LE(total_ms, std::chrono::duration_cast<milliseconds>(shown - started).count());
  }

  const replay::ReplayResult replayed = RunScript(recording.text);
  const replay::ReplayResult typed = RunScript("1adi3b");
  EXPECT_TRUE(replayed.script_ended);
  EXPECT_TRUE(glimtok::testing::SameScreen(replayed.final_screen.video, typed.final_screen.video));
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(replayed.speaker),
            glimtok::testing::SpeakerLogLines(typed.speaker));

  // glimtok-replay @FILE: the same record as for the keys typed.
  const std::filesystem::path out = folder_.path() / "replayed";
  const auto tool =
      glimtok::testing::RunCommand({{kGlimtokReplay, "--out", out.string(), "@" + file.string()}});
  EXPECT_EQ(tool.exit_code, 3) << tool.standard_error;
  std::string log;
  for (const std::string& line : glimtok::testing::SpeakerLogLines(typed.speaker))
    log += line + "\n";
  EXPECT_EQ(ReadFile(out / "speaker.log"), log);
  const auto final_png = glimtok::testing::ReadPng(out / "final.png");
  ASSERT_TRUE(final_png);
  EXPECT_EQ(final_png->rgb, machine::render_picture(typed.final_screen.video).rgb);

  // --watch of it ends with the same screen in the window.
  window_.clear();
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, {"--watch", file.string()}));
  std::this_thread::sleep_for(milliseconds(3000));
  expect_shows(screen_after("1adi3b"), "the watched session's end");
  request_close(display_->name(), std::stoul(window_));
  const auto watched = wait_for_end();
  ASSERT_TRUE(watched);
  EXPECT_EQ(watched->code, 255);
}

TEST_F(GameWindow, RecordsPracticeTheCreditsAndThePoemToTheFarewell) {
  const std::filesystem::path file = folder_.path() / "tour.keys";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--quit-at-end", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  for (const char* key : {"3", "a", "Left", "q", "x", "2", "p"}) press(key);
  expect_shows(screen_after("3a{Left}qx2p"), "the poem");
  press("x");
  expect_shows(screen_after("3a{Left}qx2px"), "the title menu after the poem");
  x_tool({"xdotool", "keydown", "x"});
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);

  const Recording recording = recording_in(file);
  EXPECT_EQ(recording.keys, keys_of("3a{Left}qx2pxx"));
  const replay::ReplayResult replayed = RunScript(recording.text);
  EXPECT_EQ(replayed.exit_code, 0);
  EXPECT_EQ(replayed.standard_output, output());
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(replayed.speaker),
            glimtok::testing::SpeakerLogLines(RunScript("3a{Left}qx2pxx").speaker));
}

// Puts the keysyms on keys that have none, as a keyboard layout with them
// does, before the game starts: xdotool would otherwise map each on the fly,
// key by key, racing the game's reading of the changed map.
void bind_spare_keys(const std::string& display_name, const std::vector<KeySym>& keysyms) {
  Display* display = XOpenDisplay(display_name.c_str());
  ASSERT_NE(display, nullptr);
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  int per_key = 0;
  KeySym* map = XGetKeyboardMapping(display, first, last - first + 1, &per_key);
  std::size_t next = 0;
  for (int code = first; code <= last && next < keysyms.size(); ++code) {
    const KeySym* syms = map + (code - first) * per_key;
    if (std::all_of(syms, syms + per_key, [](KeySym sym) { return sym == NoSymbol; })) {
      KeySym bound = keysyms[next++];
      XChangeKeyboardMapping(display, code, 1, &bound, 1);
    }
  }
  XFree(map);
  XSync(display, False);
  XCloseDisplay(display);
  ASSERT_EQ(next, keysyms.size()) << "not enough keys without a symbol";
}

TEST_F(GameWindow, ComposesTheAsciiCharactersOfDeadKeysAndTheComposeKeyAndNoOthers) {
  const std::filesystem::path file = folder_.path() / "composed.keys";
  ASSERT_NO_FATAL_FAILURE(bind_spare_keys(
      display_->name(), {XK_dead_circumflex, XK_dead_tilde, XK_dead_acute, XK_Multi_key}));
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--quit-at-end", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  // At the title menu every key is read, and ignored unless it is one of the menu's.
  x_tool({"xdotool", "key", "dead_circumflex", "space", "dead_tilde", "dead_tilde", "Multi_key",
          "A", "T", "dead_circumflex", "e", "Multi_key", "plus", "plus", "dead_acute", "space"});
  press("x");
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  // The circumflex on e is no ASCII character, so the program never sees it.
  EXPECT_EQ(recording_in(file).keys, keys_of("^~@#'x"));
}

class RecordedBreak : public GameWindow, public ::testing::WithParamInterface<int> {};

TEST_P(RecordedBreak, IsWrittenAsCtrlBreakAndReplaysTo255) {
  const std::filesystem::path file = folder_.path() / "break.keys";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--quit-at-end", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  expect_shows(screen_after("1"), "the match");
  if (GetParam() == 0) {
    press("ctrl+Pause");
  } else {
    game_->send(GetParam());
  }
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  const Recording recording = recording_in(file);
  EXPECT_EQ(recording.keys, keys_of("1{CtrlBreak}"));
  const replay::ReplayResult replayed = RunScript(recording.text);
  EXPECT_EQ(replayed.exit_code, 255);
  EXPECT_EQ(replayed.standard_error, error());
}

INSTANTIATE_TEST_SUITE_P(Ways, RecordedBreak, ::testing::Values(0, SIGINT), [](const auto& info) {
  return info.param == 0 ? std::string("CtrlPause") : std::string("SIGINT");
});

TEST_F(TimedGameWindow, WatchPlaysARecordingAtItsPaceWithItsCuesAndIgnoresTheKeyboard) {
  const std::filesystem::path file = folder_.path() / "match.keys";
  // The match's three moves, then practice typed ahead during its end. (A click
  // in practice would come after the pause, when the speaker's device has
  // closed, and its opening would empty the disk driver's file.)
  std::ofstream(file) << "{Wait 400}1\n{Wait 150}a\n{Wait 150}d\n{Wait 150}i\n{Wait 100}3\n";
  const std::string audio = (folder_.path() / "audio.raw").string();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio), OutputTo::Captured,
                                     {"--quit-at-end", "--watch", file.string()}));
  // At the title and in the match, x would end the game or leave the match.
  press("x");
  expect_shows(screen_after("1"), "the match, played from the recording");
  press("x");
  press("q");
  expect_shows(screen_after("1adi3"), "practice mode after the match");
  // 950 ms of waits and the last move's 4150 ms of click, fanfare and pause.
  if (elapsed_time_checked()) {
    EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(5000));
  }
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "a key press got through";

  // The recording is all typed: the keys are the player's again.
  press("x");
  expect_shows(screen_after("1adi3x"), "the title menu after practice");
  request_close(display_->name(), std::stoul(window_));
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), "");
  ASSERT_NO_FATAL_FAILURE(expect_three_clicks(captured_audio(audio)));
}

TEST_F(GameWindow, WatchOfARecordingThatEndsWithXEndsWithTheFarewell) {
  const std::filesystem::path file = folder_.path() / "farewell.keys";
  std::ofstream(file) << "{Wait 300}2\n{Wait 200}p\n{Wait 200}x\n{Wait 200}x\n";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--quit-at-end", "--watch", file.string()}));
  expect_shows(screen_after("2p"), "the poem");
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(output(), RunScript("2pxx").standard_output);
  EXPECT_EQ(error(), "");
}

// Seventeen keys come due in the fanfare's pause, two more than the buffer holds:
// a recording's keys wait for room, since the program read every one of them.
TEST_F(GameWindow, WatchKeepsEveryKeyThatCameDueWhileTheBufferWasFull) {
  const std::string keys =
      "1{Wait 100}a{Wait 100}d{Wait 100}i{Wait 1500}" + std::string(15, 'z') + "xx";
  const std::filesystem::path file = folder_.path() / "typed-ahead.keys";
  std::ofstream(file) << keys;
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--quit-at-end", "--watch", file.string()}));
  const auto exit = wait_for_end(milliseconds(10000));
  ASSERT_TRUE(exit) << "a key was lost: the farewell never came";
  EXPECT_EQ(exit->code, 0);
  const replay::ReplayResult replayed = RunScript(keys);
  EXPECT_EQ(replayed.exit_code, 0);
  EXPECT_EQ(output(), replayed.standard_output);
  EXPECT_EQ(error(), "");
}

// Each click within a millisecond says little of a delay a little too long for
// every tone; their mean over a whole match says it to a tenth of one.
TEST_F(TimedGameWindow, SoundsTheClicksOfALongMatchWithoutBias) {
  const std::filesystem::path file = folder_.path() / "long-match.keys";
  {
    std::ofstream keys(file);
    keys << "1";
    for (char circle : std::string("cbahgfedonmlkji")) keys << "{Wait 150}" << circle;
    keys << "{Wait 5000}x";
  }
  const std::string audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio), OutputTo::Captured,
                                     {"--quit-at-end", "--watch", file.string()}));
  const auto exit = wait_for_end(milliseconds(15000));
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  const Capture sound = captured_audio(audio);
  // Fifteen clicks, each followed by the silence until the next key, then the fanfare.
  ASSERT_GE(sound.runs.size(), 30u);
  double total_error = 0;
  for (std::size_t click = 0; click < 15; ++click) {
    const glimtok::testing::Run& run = sound.runs[2 * click];
    ASSERT_TRUE(run.sounding) << "click " << click + 1;
    if (elapsed_time_checked()) {
      EXPECT_NEAR(run.length, kClickSamples, kMillisecondSamples) << "click " << click + 1;
    }
    total_error += run.length - kClickSamples;
  }
  if (elapsed_time_checked()) {
    EXPECT_NEAR(total_error / 15, 0.0, kMillisecondSamples / 10) << "the clicks' mean error";
  }
}

// The settings file: the game's own under the test's folder, with a window
// manager that grants fullscreen as a desktop's does.
class SettingsWindow : public GameWindow {
 protected:
  void SetUp() override {
    GameWindow::SetUp();
    granter_ = std::make_unique<testing::FullscreenGranter>(display_->name());
  }
  void TearDown() override {
    granter_.reset();
    GameWindow::TearDown();
  }

  std::filesystem::path settings_file() const {
    return folder_.path() / "config" / "glimtok" / "settings";
  }
  void write_settings(const std::string& text) {
    std::filesystem::create_directories(settings_file().parent_path());
    std::ofstream(settings_file()) << text;
  }
  // Waits until the file holds the text.
  void expect_settings(const std::string& text, const std::string& what) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ReadFile(settings_file()) != text && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(ReadFile(settings_file()), text) << what;
  }
  // Waits until the window has the size and shows the title menu in it.
  void expect_title_at(int width, int height, const std::string& what) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::optional<XwdImage> image;
    while (std::chrono::steady_clock::now() < give_up) {
      image = grab();
      if (image && image->width == width && image->height == height) break;
      std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_TRUE(image) << what;
    EXPECT_EQ(image->width, width) << what;
    EXPECT_EQ(image->height, height) << what;
    expect_shows(screen_after(""), what);
  }
  // Nothing else in the folder: no temporary file left behind.
  void expect_only_the_settings_file() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(settings_file().parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"settings"});
  }

  std::unique_ptr<testing::FullscreenGranter> granter_;
};

// The first line of a settings file that the game made.
constexpr std::string_view kNewSettingsHeader =
    "# Glim-Tok's settings, written by the game when one of them changes.\n";

Settings settings_with(void (*change)(Settings&)) {
  Settings settings;
  change(settings);
  return settings;
}

// The loudest sample of the speaker's stream.
int loudest(const std::string& audio_path) {
  int loudest = 0;
  for (const std::int16_t sample : captured_audio(audio_path).stream) {
    loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
  }
  return loudest;
}

TEST_F(SettingsWindow, KeepFullscreenAndTheVolumeForTheNextRunAndOptionsOnlyForOne) {
  // No settings yet: the defaults, and F11 is the first change.
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_title_at(960, 720, "the first run's window");
  EXPECT_FALSE(std::filesystem::exists(settings_file())) << "written while the game merely ran";
  press("F11");
  expect_title_at(1280, 1024, "fullscreen after F11");
  expect_settings(std::string(kNewSettingsHeader) + "fullscreen = yes\n", "after F11");
  expect_only_the_settings_file();
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));

  // The player turns the volume down in the file.
  const Settings quieter = settings_with([](Settings& s) {
    s.fullscreen = true;
    s.volume_percent = 40;
  });
  write_settings(format_settings(quieter));
  const std::string audio = folder_.path() / "audio.raw";
  window_.clear();
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio)));
  expect_title_at(1280, 1024, "the second run, fullscreen from the start");
  press("1");
  press("a");
  press("x");
  expect_shows(screen_after("1ax"), "the title menu after the click");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1axx"));
  EXPECT_EQ(error(), "");
  EXPECT_EQ(loudest(audio), SpeakerOutput::kAmplitude * 40 / 100) << "the click at 40%";
  EXPECT_EQ(ReadFile(settings_file()), format_settings(quieter)) << "rewritten unchanged";

  // Options for one run: a window, and no sound at all.
  const std::string muted = folder_.path() / "muted.raw";
  window_.clear();
  ASSERT_NO_FATAL_FAILURE(
      start_game(disk_audio(muted), OutputTo::Captured, {"--window", "--mute"}));
  expect_title_at(960, 720, "the window that --window asks for");
  press("1");
  press("a");
  press("x");
  expect_shows(screen_after("1ax"), "the title menu after the silent click");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1axx"));
  EXPECT_EQ(loudest(muted), 0) << "muted";
  EXPECT_EQ(ReadFile(settings_file()), format_settings(quieter)) << "the options were saved";

  const std::string louder = folder_.path() / "louder.raw";
  window_.clear();
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(louder), OutputTo::Captured, {"--volume", "70"}));
  expect_title_at(1280, 1024, "fullscreen as kept");
  press("1");
  press("a");
  press("x");
  expect_shows(screen_after("1ax"), "the title menu after the louder click");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1axx"));
  EXPECT_EQ(loudest(louder), SpeakerOutput::kAmplitude * 70 / 100) << "the click at 70%";
  EXPECT_EQ(ReadFile(settings_file()), format_settings(quieter)) << "--volume was saved";
}

TEST_F(SettingsWindow, FullscreenAndScaleOptionsOverrideAKeptWindowAndAreNotSaved) {
  const std::string kept = format_settings(settings_with([](Settings& s) {
    s.window_size = WindowSize{640, 480};
  }));
  write_settings(kept);
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, {"--fullscreen"}));
  expect_title_at(1280, 1024, "--fullscreen");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
  window_.clear();
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, {"--scale", "3"}));
  expect_title_at(960, 720, "--scale 3");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
  EXPECT_EQ(ReadFile(settings_file()), kept);
}

TEST_F(SettingsWindow, KeepTheWindowsSizeAfterAResize) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_title_at(960, 720, "the default window");
  // Moved first, so that all of it stays on the screen.
  x_tool({"xdotool", "windowmove", "--sync", window_, "0", "0"});
  x_tool({"xdotool", "windowsize", "--sync", window_, "1280", "960"});
  expect_settings(std::string(kNewSettingsHeader) + "window-size = 1280x960\n", "after the resize");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
  window_.clear();
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_title_at(1280, 960, "the next run's window");
  // Fullscreen and back is no new size of the window's.
  press("F11");
  expect_title_at(1280, 1024, "fullscreen");
  press("F11");
  expect_title_at(1280, 960, "back from fullscreen");
  expect_settings(std::string(kNewSettingsHeader) + "window-size = 1280x960\nfullscreen = no\n",
                  "after fullscreen and back");
}

TEST_F(SettingsWindow, SkipADamagedLineWithOneWarningAndKeepTheRestAndTheFile) {
  const std::string damaged =
      "fullscreen = yes\nvolume = loud\nthis is no setting\nquit-at-end = no\n";
  write_settings(damaged);
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_title_at(1280, 1024, "fullscreen from the readable line");
  const std::string file = settings_file().string();
  const std::string warnings = "glimtok: " + file +
                               ":2: skipped \"volume = loud\": volume takes a whole number from "
                               "0 to 100\nglimtok: " +
                               file +
                               ":3: skipped \"this is no setting\": not a key = value line\n";
  EXPECT_EQ(error(), warnings);
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
  EXPECT_EQ(error(), warnings) << "said once";
  EXPECT_EQ(ReadFile(settings_file()), damaged) << "rewritten with no setting changed";

  // The next change rewrites only its own value, and keeps the lines that were skipped.
  window_.clear();
  ASSERT_NO_FATAL_FAILURE(start_game());
  press("F11");
  expect_settings("fullscreen = no\nvolume = loud\nthis is no setting\nquit-at-end = no\n",
                  "after F11 left fullscreen");
}

TEST_F(SettingsWindow, KeepAHandWrittenFileAndWhatThePersonChangesWhileTheGameRuns) {
  write_settings("# my settings\n\ncolour = red\nvolume = 60\n");
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_title_at(960, 720, "the window");
  // Turned down by hand while the game runs; F11 then saves fullscreen alone.
  write_settings("# my settings\n\ncolour = red\nvolume = 20\n");
  press("F11");
  expect_settings("# my settings\n\ncolour = red\nvolume = 20\nfullscreen = yes\n", "after F11");
  expect_only_the_settings_file();
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
  EXPECT_EQ(error(), "glimtok: " + settings_file().string() +
                         ":3: skipped \"colour = red\": no setting is called \"colour\"\n");
}

TEST_F(SettingsWindow, ThatCannotBeSavedAreSaidSoOnceAndTheGameGoesOn) {
  // Not even root may make a folder in /proc.
  ASSERT_NO_FATAL_FAILURE(start_game({{"XDG_CONFIG_HOME", "/proc"}}));
  expect_title_at(960, 720, "the window");
  press("F11");
  expect_title_at(1280, 1024, "fullscreen all the same");
  press("F11");
  expect_title_at(960, 720, "a window again");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
  const std::string error_text = error();
  EXPECT_TRUE(error_text.starts_with("glimtok: cannot save the settings: /proc/glimtok: "))
      << error_text;
  EXPECT_EQ(std::count(error_text.begin(), error_text.end(), '\n'), 1) << error_text;
}

TEST_F(SettingsWindow, F11AtTheLastScreenTogglesFullscreenAndLeavesItThere) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  press("x");
  const machine::Picture farewell = replay_final_png("x");
  expect_shows_one_of({farewell}, "the farewell");
  press("F11");
  expect_settings(std::string(kNewSettingsHeader) + "fullscreen = yes\n",
                  "after F11 at the last screen");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (grab().value_or(XwdImage{}).width != 1280 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  expect_shows_one_of({farewell}, "the farewell in fullscreen");
  ASSERT_FALSE(game_->wait(milliseconds(300))) << "F11 ended it";
  press("Escape");
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
}

// The settings file as before, on an X server with no window manager: nobody
// grants fullscreen, and the window keeps its size.
class SettingsWithoutWindowManager : public SettingsWindow {
 protected:
  void SetUp() override { GameWindow::SetUp(); }
};

TEST_F(SettingsWithoutWindowManager, F11LeavesThePictureFillingTheWindowAsItStays) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_title_at(960, 720, "before F11");
  press("F11");
  expect_settings(std::string(kNewSettingsHeader) + "fullscreen = yes\n", "after F11");
  expect_title_at(960, 720, "after F11, with no window manager to grant it");
  press("2");
  expect_shows(screen_after("2"), "the credits, drawn after F11");
}

TEST_F(SettingsWindow, QuitAtEndSkipsTheLastScreen) {
  write_settings("quit-at-end = yes\n");
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  x_tool({"xdotool", "keydown", "x"});
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(output(), RunScript("x").standard_output);
}

// How many of the process's threads are SDL's audio threads.
int audio_threads(pid_t pid) {
  int count = 0;
  std::error_code ignored;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
    if (ReadFile(task.path() / "comm").starts_with("SDLAudio")) ++count;
  }
  return count;
}

// Waits until the process has that many audio threads; how long it took, or nothing.
std::optional<milliseconds> until_audio_threads(pid_t pid, int count, milliseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < timeout) {
    if (audio_threads(pid) == count) {
      return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  return std::nullopt;
}

TEST_F(GameWindow, ShowsTheFirstClicksPictureBeforeTheAudioDeviceOpens) {
  // SDL's disk driver opens its file as the device opens; a FIFO that nobody
  // reads holds the game inside that opening for as long as the test likes.
  const std::filesystem::path fifo = folder_.path() / "audio.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(fifo.string()), OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  press("3");
  expect_shows(screen_after("3"), "the practice board");
  press("a");
  expect_shows(screen_in_last_delay("3a"), "the shaded circle, while the device opens");

  // Let the device open and play, and the game go on to its end.
  std::thread reader([&fifo] {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
  });
  expect_shows(screen_after("3a"), "the board after the click");
  press("x");
  expect_shows(screen_after("3ax"), "the title menu again");
  x_tool({"xdotool", "keydown", "x"});
  const auto exit = wait_for_end();
  reader.join();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
}

TEST_F(TimedGameWindow, RunsNoAudioThreadWhileNothingSoundsAndPlaysEachClickWhole) {
  const std::string audio = (folder_.path() / "audio.raw").string();
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio)));
  expect_shows(screen_after(""), "the title menu");
  EXPECT_EQ(audio_threads(game_->pid()), 0) << "at the title, before any sound";
  press("3");
  expect_shows(screen_after("3"), "practice mode");
  EXPECT_EQ(audio_threads(game_->pid()), 0);
  for (const char* key : {"i", "j"}) {
    press(key);
    ASSERT_TRUE(until_audio_threads(game_->pid(), 1, milliseconds(2000))) << key;
    // The device closes a second after the click was heard, not before.
    const auto closed = until_audio_threads(game_->pid(), 0, milliseconds(4000));
    ASSERT_TRUE(closed) << key;
    if (elapsed_time_checked()) {
      EXPECT_GE(*closed, milliseconds(900)) << key;
    }
    // Each opening starts the disk driver's file afresh: this click alone, whole.
    const Capture sound = captured_audio(audio);
    ASSERT_GE(sound.runs.size(), 1u) << key;
    EXPECT_TRUE(sound.runs[0].sounding);
    if (elapsed_time_checked()) {
      EXPECT_NEAR(sound.runs[0].length, kClickSamples, kMillisecondSamples) << key;
    }
    EXPECT_EQ(sound.runs.size(), 2u) << key << ": the click, then silence";
  }
  expect_shows(screen_after("3ij"), "practice mode after two clicks");
  request_close(display_->name(), std::stoul(window_));
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(error(), "");
}

// The words that the replay's screen said at the start of its last delay.
std::vector<std::string> said_in_last_delay(std::string_view script) {
  const replay::ReplayResult result = RunScript(script);
  std::vector<std::string> words;
  for (auto it = result.snapshots.rbegin(); it != result.snapshots.rend(); ++it) {
    if (it->kind != replay::SnapshotKind::Delay) continue;
    for (const auto& text : it->said) words.push_back(text.words);
    break;
  }
  return words;
}

// Player One's keys A, D and I against Player Two, perfect, which answers A
// with N and D with J: I is Player One's last circle.
TEST_F(GameWindow, PlaysAWholeMatchAgainstTheComputerAndRecordsItsKeys) {
  const std::filesystem::path file = folder_.path() / "against.keys";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--opponent", "two:perfect", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  expect_shows(screen_after("1"), "the match, Player One to move");
  press("a");
  const auto pressed = std::chrono::steady_clock::now();
  expect_shows(screen_after("1a"), "Player One's move, before the computer's pause ends");
  expect_shows(screen_after("1an"), "the computer's reply N");
  EXPECT_GE(std::chrono::steady_clock::now() - pressed, milliseconds(600));
  press("d");
  expect_shows(screen_after("1andj"), "the computer's reply J");
  press("i");
  expect_shows(screen_in_last_delay("1andji"), "the end of the match");
  const std::vector<std::string> said = said_in_last_delay("1andji");
  for (const char* text : {"You Lose !!!", "Wins !!!", "Player Two"}) {
    EXPECT_NE(std::find(said.begin(), said.end(), text), said.end()) << text;
  }
  expect_shows(screen_after("1andji"), "the title after the match");

  // The recording holds the computer's keys: it replays to the same match with no opponent.
  EXPECT_EQ(recording_in(file).keys, keys_of("1andji"));
  const replay::ReplayResult replayed = RunScript(ReadFile(file));
  EXPECT_TRUE(glimtok::testing::SameScreen(replayed.final_screen.video,
                                           RunScript("1andji").final_screen.video));
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1andjix"));
}

// Keys typed during the computer's pause are read first, on its turn: a key that
// is no move leaves its turn to come again; x leaves the match, and at the
// title the computer types nothing.
TEST_F(GameWindow, KeysTypedDuringTheComputersPauseComeFirst) {
  const std::filesystem::path file = folder_.path() / "ahead.keys";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--opponent", "two:perfect", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  expect_shows(screen_after("1"), "the match");
  x_tool({"xdotool", "key", "--delay", "100", "a", "5"});
  expect_shows(screen_after("1a5n"), "the reply after the key that is no move");
  x_tool({"xdotool", "key", "--delay", "100", "d", "x"});
  expect_shows(screen_after("1a5ndx"), "the title, left during the pause");
  std::this_thread::sleep_for(milliseconds(1500));
  expect_shows(screen_after("1a5ndx"), "the title, with no key of the computer's");
  EXPECT_EQ(recording_in(file).keys, keys_of("1a5ndx"));
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1a5ndxx"));
}

TEST_F(GameWindow, WaitsForThePersonWithoutUsingTheCpuWithTheComputerSeated) {
  ASSERT_NO_FATAL_FAILURE(start_game({{"SDL_AUDIODRIVER", "no-such-driver"}}, OutputTo::Captured,
                                     {"--opponent", "one:perfect"}));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  // Player One, the computer, opens with C; then it is the person's turn.
  expect_shows(screen_after("1c"), "the computer's opening");
  std::this_thread::sleep_for(milliseconds(500));
  const pid_t main_thread = game_->pid();
  const ThreadCpu before = thread_cpu(game_->pid(), main_thread);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const ThreadCpu after = thread_cpu(game_->pid(), main_thread);
  EXPECT_EQ(after.ticks - before.ticks, 0) << "clock ticks in 3 s";
  if (before.ns && after.ns) {
    EXPECT_EQ(*after.ns - *before.ns, 0) << "ns on a CPU in 3 s";
  }
  expect_shows(screen_after("1c"), "still the person's turn");
  press("x");
  expect_shows(screen_after("1cx"), "the title");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1cxx"));
}

// A recording holds the computer's keys, so while one plays the computer types
// none: through the recording's long wait on Player Two's turn nothing comes,
// and its D is Player Two's move.
TEST_F(GameWindow, TypesNothingWhileARecordingPlays) {
  const std::filesystem::path file = folder_.path() / "watched.keys";
  std::ofstream(file) << "{Wait 100}1\n{Wait 100}a\n{Wait 2500}d\n";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--opponent", "two:perfect", "--watch", file.string()}));
  expect_shows(screen_after("1a"), "the recording's A");
  std::this_thread::sleep_for(milliseconds(1500));
  expect_shows(screen_after("1a"), "Player Two's turn, with no key of the computer's");
  expect_shows(screen_after("1ad"), "the recording's D for Player Two");
  request_close(display_->name(), std::stoul(window_));
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
}

}  // namespace
}  // namespace glimtok::sdl
