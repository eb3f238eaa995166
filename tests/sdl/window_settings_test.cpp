// The settings kept between runs, fullscreen and F11.
#include "window_fixture.h"

namespace glimtok::sdl {
namespace {

// The settings file: the game's own under the test's folder, with a window
// manager that grants fullscreen as a desktop's does.
class SettingsWindow : public GameWindow {
 protected:
  // The base fixture goes first: the granter is built from the name of display_, which must exist
  // by then.
  void SetUp() override {
    GameWindow::SetUp();
    granter_ = std::make_unique<testing::FullscreenGranter>(display_->name());
  }
  // The order of SetUp reversed, so the granter is gone before the fixture it depends on is taken
  // down.
  void TearDown() override {
    granter_.reset();
    GameWindow::TearDown();
  }

  // The game adds "glimtok" to its configuration folder, as the message checked in the /proc test
  // shows; the last two parts of this path must match the names the game uses.
  std::filesystem::path settings_file() const {
    return folder_.path() / "config" / "glimtok" / "settings";
  }
  // Replaces the whole file. The stream is a temporary, closed at the end of its statement, so the
  // text is on disk before the caller starts the game or presses a key.
  void write_settings(const std::string& text) {
    std::filesystem::create_directories(settings_file().parent_path());
    std::ofstream(settings_file()) << text;
  }
  // Waits until the file holds the text.
  void expect_settings(const std::string& text, const std::string& what) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The game is another process and saves in its own time, so the file is polled. The check
    // after the loop reads it once more, and a timeout then fails with the text actually found.
    while (ReadFile(settings_file()) != text && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(ReadFile(settings_file()), text) << what;
  }
  // Waits until the window has the size and shows the title menu in it.
  void expect_title_at(int width, int height, const std::string& what) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::optional<XwdImage> image;
    // When the size never comes, the last picture grabbed stays in image, so the checks below
    // report the size the window really had.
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
    // Comparing the whole list fails on an extra entry as well as on a missing settings file.
    EXPECT_EQ(names, std::vector<std::string>{"settings"});
  }

  // Stays null in SettingsWithoutWindowManager, whose SetUp makes no granter.
  std::unique_ptr<testing::FullscreenGranter> granter_;
};

// The first line of a settings file that the game made.
constexpr std::string_view kNewSettingsHeader =
    "# Glim-Tok's settings, written by the game when one of them changes.\n";

// Starts from the defaults, so a test names just the fields that differ. The parameter is a plain
// function pointer: a lambda passed here cannot capture anything.
Settings settings_with(void (*change)(Settings&)) {
  Settings settings;
  change(settings);
  return settings;
}

// The loudest sample of the speaker's stream.
int loudest(const std::string& audio_path) {
  int loudest = 0;
  for (const std::int16_t sample : captured_audio(audio_path).stream) {
    // Widened before abs, because the lowest sample, -32768, has no positive counterpart in 16
    // bits.
    loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
  }
  return loudest;
}

// Four runs share one folder, and each later run starts from the file as it was left before it, so
// their order matters.
TEST_F(SettingsWindow, KeepFullscreenAndTheVolumeForTheNextRunAndOptionsOnlyForOne) {
  // No settings yet: the defaults, and F11 is the first change.
  ASSERT_NO_FATAL_FAILURE(start_game());
  // The default window: three quarters of the 1280x1024 screen is 960x768, and 320x240 fits into
  // that three whole times.
  expect_title_at(960, 720, "the first run's window");
  EXPECT_FALSE(std::filesystem::exists(settings_file())) << "written while the game merely ran";
  press("F11");
  expect_title_at(1280, 1024, "fullscreen after F11");
  // Just the changed setting is written; the volume, still at its default, gets no line.
  expect_settings(std::string(kNewSettingsHeader) + "fullscreen = yes\n", "after F11");
  expect_only_the_settings_file();
  // The argument is the whole run's keys, including the closing x that this test does not press
  // itself. The macro is needed because a fatal failure inside a helper returns from the helper
  // alone.
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));

  // The player turns the volume down in the file.
  const Settings quieter = settings_with([](Settings& s) {
    s.fullscreen = true;
    s.volume_percent = 40;
  });
  write_settings(format_settings(quieter));
  const std::string audio = folder_.path() / "audio.raw";
  // The id is that of the ended run's window, and must not be taken for the next one's.
  window_.clear();
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio)));
  expect_title_at(1280, 1024, "the second run, fullscreen from the start");
  press("1");
  press("a");
  press("x");
  expect_shows(screen_after("1ax"), "the title menu after the click");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1axx"));
  EXPECT_EQ(error(), "");
  // Multiplied before dividing: in whole numbers 40 / 100 alone would be 0.
  EXPECT_EQ(loudest(audio), SpeakerOutput::kAmplitude * 40 / 100) << "the click at 40%";
  EXPECT_EQ(ReadFile(settings_file()), format_settings(quieter)) << "rewritten unchanged";

  // Options for one run: a window, and no sound at all.
  const std::string muted = folder_.path() / "muted.raw";
  window_.clear();
  // Both options contradict the file, which says fullscreen and 40%, so this run shows that they
  // win and the check of the file shows that they leave no trace.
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
  // The option replaces the kept 40% and is not applied on top of it, which would give 28%.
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
  // Three times 320x240 is 960x720. The kept 640x480 would show here if the option were ignored.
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
  // Four times 320x240: still 4:3, within the 1280x1024 screen, and different from the default.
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
  // Going fullscreen also changes the window's size, to 1280x1024, and that must not replace the
  // kept 1280x960. The fullscreen line is new because F11 changed that setting, even though it
  // ended where it began.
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
  // Checked again after the end, over all of standard error, so a warning repeated while leaving
  // would be caught.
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
  // Just the beginning is compared, as the reason after it comes from the system.
  EXPECT_TRUE(error_text.starts_with("glimtok: cannot save the settings: /proc/glimtok: "))
      << error_text;
  // F11 was pressed twice, so two changes could not be saved, yet one line is expected.
  EXPECT_EQ(std::count(error_text.begin(), error_text.end(), '\n'), 1) << error_text;
}

TEST_F(SettingsWindow, F11AtTheLastScreenTogglesFullscreenAndLeavesItThere) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  press("x");
  const std::vector<machine::Picture> farewell = replay_last_screen("x");
  expect_shows_one_of(farewell, "the farewell");
  press("F11");
  expect_settings(std::string(kNewSettingsHeader) + "fullscreen = yes\n",
                  "after F11 at the last screen");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // A grab that yields nothing counts as not yet fullscreen, and the loop tries again.
  while (grab().value_or(XwdImage{}).width != 1280 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  expect_shows_one_of(farewell, "the farewell in fullscreen");
  // The wait is expected to time out: the game must still be running 300 ms later, and it is
  // Escape that ends it.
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
  // Calls past SettingsWindow to the base fixture, so no granter is made. The inherited TearDown
  // still works, since resetting a null pointer does nothing.
  void SetUp() override { GameWindow::SetUp(); }
};

TEST_F(SettingsWithoutWindowManager, F11LeavesThePictureFillingTheWindowAsItStays) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_title_at(960, 720, "before F11");
  press("F11");
  // What the player asked for is saved even though the window never became fullscreen.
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
  // No key follows the x, unlike at the last screen in the F11 test, where Escape was needed: the
  // game has to end by itself.
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(output(), RunScript("x").standard_output);
}

}  // namespace
}  // namespace glimtok::sdl
