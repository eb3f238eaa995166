// The game in a real window on an X server of the test's own: keys typed
// with xdotool, the window grabbed with xwd and compared, at the centre of
// each source pixel, with the replay host's screen at the same point. The
// fixture and the helpers that the window's test files share.
#pragma once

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
#include "host/keys/key_script.h"
#include "host/picture/board_icon.h"
#include "host/picture/scaler.h"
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
inline const std::vector<std::string> kQuitAtEnd = {"--quit-at-end"};

// The screen that waits for the key after the script.
machine::VideoMemory screen_after(std::string_view script);

// The screen at the start of the program's last delay in the script.
machine::VideoMemory screen_in_last_delay(std::string_view script);

// Source pixels the window shows in another colour at their centres, plus
// window pixels outside the 4:3 picture that are not black.
int wrong_pixels(const XwdImage& window, const machine::Picture& picture);

// The source picture of the given size as the window shows it, taken at the
// centre of each source pixel.
machine::Picture sampled_picture(const XwdImage& window, int width, int height);

// Asks a window to close, as a window manager's close button does.
void request_close(const std::string& display_name, unsigned long window);

// Destroys a window from a client of its own, as a hostile or confused program may.
void destroy_window(const std::string& display_name, unsigned long window);

inline const std::string kWindowDestroyedLine =
    "glimtok: the window was destroyed by another program\n";

// The speaker's stream as SDL's disk driver wrote it, from its first sound on.
struct Capture {
  std::vector<std::int16_t> stream;
  std::vector<glimtok::testing::Run> runs;
};

Capture captured_audio(const std::string& path);

// Lengths in samples at 44100 Hz: a click, and the fanfare's figures and the pause between.
constexpr double kClickSamples = 2205.0;
constexpr double kFirstFigureSamples = 8820.0 + 4410.0;
constexpr double kFanfarePauseSamples = 8820.0;
constexpr double kSecondFigureSamples = 8820.0 + 17640.0;
constexpr double kMillisecondSamples = 44.1;

// The disk driver waits 3 ms per buffer of 2.9 ms, so its stream runs a
// little behind the wall clock, as a real device never runs ahead of it.
Environment disk_audio(const std::string& path);

// The three clicks of the match 1, A, D, I, each a click and the silence after it.
void expect_three_clicks(const Capture& audio);

// CPU time that one thread of a process has used so far: clock ticks of user
// and system time, and the scheduler's nanoseconds where the kernel counts them;
// and its wake-ups, the times it gave the CPU up to wait.
struct ThreadCpu {
  long long ticks = 0;
  std::optional<long long> ns;
  long long wakeups = 0;
};

ThreadCpu thread_cpu(pid_t pid, pid_t thread);

// What a recorded session's file holds: its keys without their waits, and the waits.
struct Recording {
  std::string text;
  std::vector<host::ScriptKey> keys;  // wait_ms cleared
  std::vector<std::uint32_t> waits_ms;
};

Recording recording_in(const std::filesystem::path& path);

std::vector<host::ScriptKey> keys_of(std::string_view script);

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

  // The last screen as the window shows it: final.png as glimtok-replay wrote it,
  // which has no cursor, and the same screen with the text cursor shown. The window
  // blinks the cursor, and a wait that knew only the first could meet the cursor
  // shown at every grab when its grabs come at a multiple of the blink's period.
  std::vector<machine::Picture> replay_last_screen(const std::string& script) {
    const machine::Picture written = replay_final_png(script);
    const machine::VideoMemory video = RunScript(script).final_screen.video;
    EXPECT_EQ(written.rgb, machine::render_picture(video, false).rgb)
        << "final.png is not the screen that the replay ended with";
    return {written, machine::render_picture(video, true)};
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
    expect_shows_one_of(replay_last_screen(script), "the farewell");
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

  // Waits for the game's end, asked for at `asked`: an exit with the code, not a
  // signal's death, within 100 ms where elapsed time is checked.
  void expect_ends_since(std::chrono::steady_clock::time_point asked, int code) {
    const auto exit = wait_for_end();
    ASSERT_TRUE(exit) << "still running";
    EXPECT_EQ(exit->code, code);
    EXPECT_EQ(exit->signal, 0);
    if (elapsed_time_checked()) {
      EXPECT_LT(exit->when - asked, milliseconds(100));
    }
  }

  std::unique_ptr<VirtualDisplay> display_;
  ScratchFolder folder_{"glimtok-window"};
  std::unique_ptr<ChildProcess> game_;
  std::string window_;
};

// The same, for the tests that also check elapsed wall-clock time.
class TimedGameWindow : public GameWindow {};

}  // namespace glimtok::sdl
