// Glim-Tok for Windows as a player gets it: the zip unzipped, glimtok.exe run under
// Wine on an X server of the test's own. Its window shows what the Linux window
// shows, pixel for pixel at the centre of each source pixel; its streams, exit codes,
// settings file and recordings are the Linux game's, in Windows' places.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/settings.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/png_reading.h"
#include "window_fixture.h"

namespace glimtok::sdl {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const fs::path kUnzipped = GLIMTOK_UNZIPPED;

// Wine's own start-up quiet, and no sound card to look for (its ALSA driver says
// so on standard error).
Environment wine_environment(const char* prefix) {
  return {{"WINEPREFIX", prefix},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "mscoree,mshtml=;winealsa.drv=d"}};
}

// The roaming profile of the window prefix's one user: %APPDATA%, which Wine sets itself.
fs::path app_data() {
  for (const auto& entry :
       fs::directory_iterator(fs::path(GLIMTOK_WINE_WINDOW_PREFIX) / "drive_c/users")) {
    if (entry.path().filename() != "Public") return entry.path() / "AppData/Roaming";
  }
  return {};
}

class WindowsGame : public GameWindow {
 protected:
  void SetUp() override {
    GameWindow::SetUp();
    ASSERT_TRUE(fs::exists(kUnzipped / "glimtok.exe"))
        << kUnzipped << " has no glimtok.exe: scripts/build-windows builds the zip";
    // The tests that hold this prefix's %APPDATA% run one at a time (a lock of ctest's).
    fs::remove_all(settings_folder());
    end_wine();
  }
  void TearDown() override {
    end_wine();
    GameWindow::TearDown();
  }

  // The prefix's server and what it runs, so that the next test's starts on its display.
  static void end_wine() {
    glimtok::testing::RunCommand(
        {{GLIMTOK_WINESERVER, "-k"}, {{"WINEPREFIX", GLIMTOK_WINE_WINDOW_PREFIX}}});
    glimtok::testing::RunCommand(
        {{GLIMTOK_WINESERVER, "-w"}, {{"WINEPREFIX", GLIMTOK_WINE_WINDOW_PREFIX}}});
  }

  static fs::path settings_folder() { return app_data() / "glimtok"; }

  // `through`: a Windows program that starts the game, when given.
  void start_windows_game(const std::vector<std::string>& args = {}, const char* through = "") {
    Environment environment = display_->environment();
    for (const auto& [name, value] : wine_environment(GLIMTOK_WINE_WINDOW_PREFIX)) {
      environment[name] = value;
    }
    std::vector<std::string> argv = {GLIMTOK_WINE};
    if (*through != '\0') argv.emplace_back(through);
    argv.push_back((kUnzipped / "glimtok.exe").string());
    argv.insert(argv.end(), args.begin(), args.end());
    game_ = std::make_unique<ChildProcess>(Command{argv, environment});
    window_ = display_->find_window({"--name", "^Glim-Tok$"}, std::chrono::seconds(30));
    ASSERT_FALSE(window_.empty()) << "no window titled Glim-Tok: " << error();
    x_tool({"xdotool", "windowfocus", "--sync", window_});
  }

  void leave_by_the_farewell(const std::string& script_before) {
    press("x");
    const std::string script = script_before + "x";
    expect_shows_one_of(replay_last_screen(script), "the farewell");
    expect_title("Glim-Tok (ended)");
    press("space");
    const auto exit = wait_for_end(milliseconds(10000));
    ASSERT_TRUE(exit) << "still running";
    EXPECT_EQ(exit->code, 0);
    EXPECT_EQ(output(), RunScript(script).standard_output);
  }
};

TEST_F(WindowsGame, PlaysTheTitleAMatchAndTheFarewellAsTheLinuxWindowShowsThem) {
  ASSERT_NO_FATAL_FAILURE(start_windows_game());
  expect_title("Glim-Tok");
  expect_shows(screen_after(""), "the title");
  for (const char* key : {"1", "a", "d", "i"}) press(key);
  expect_shows(screen_after("1adi"), "the match's end");
  press("Return");
  expect_shows(screen_after("1adi{Enter}"), "the title again");
  leave_by_the_farewell("1adi{Enter}");
  EXPECT_EQ(error(), "");
}

// As when it is started from Explorer: no console and no standard streams. The
// farewell's lines go nowhere, and the game ends as it does in a terminal.
TEST_F(WindowsGame, EndsWithZeroWhenStartedWithoutConsoleOrStreams) {
  ASSERT_TRUE(fs::exists(GLIMTOK_WITHOUT_STREAMS));
  ASSERT_NO_FATAL_FAILURE(start_windows_game({}, GLIMTOK_WITHOUT_STREAMS));
  expect_shows(screen_after(""), "the title");
  press("x");
  expect_shows_one_of(replay_last_screen("x"), "the farewell");
  press("space");
  const auto exit = wait_for_end(milliseconds(10000));
  ASSERT_TRUE(exit) << "still running";
  EXPECT_EQ(exit->code, 0) << error();
}

TEST_F(WindowsGame, EndsWith255WhenItsWindowIsClosed) {
  ASSERT_NO_FATAL_FAILURE(start_windows_game());
  expect_shows(screen_after(""), "the title");
  request_close(display_->name(), std::stoul(window_));
  const auto exit = wait_for_end(milliseconds(10000));
  ASSERT_TRUE(exit) << "still running";
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(output(), "");
}

// A save changes only the line of what changed, and puts a new file in the old one's
// place: a copy of the file that the person keeps under another name (a hard link to
// the same data) stays as it was, which a file rewritten in place would not.
TEST_F(WindowsGame, SavesASettingByReplacingTheFileAndKeepsWhatThePersonWrote) {
  const std::string written = "# mine\r\nvolume = 40\r\nwho = me\r\n";
  fs::create_directories(settings_folder());
  const fs::path settings = settings_folder() / "settings";
  std::ofstream(settings, std::ios::binary) << written;
  const fs::path kept_copy = folder_.path() / "settings-as-I-wrote-it";
  fs::create_hard_link(settings, kept_copy);

  ASSERT_NO_FATAL_FAILURE(start_windows_game());
  expect_shows(screen_after(""), "the title");
  press("F11");
  const ReadSettings before = parse_settings(written, "settings");
  Settings after = before.settings;
  after.fullscreen = true;
  const std::string expected = edit_settings(written, before.settings, after);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ReadFile(settings) != expected && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_EQ(ReadFile(settings), expected);
  EXPECT_EQ(ReadFile(kept_copy), written) << "the file was written in place";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(settings_folder())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"settings"}) << "a temporary file is left";
  leave_by_the_farewell("");
}

TEST_F(WindowsGame, RecordsItsKeysToAFileNamedOutsideAscii) {
  const fs::path recording = folder_.path() / "録音 キー.keys";
  ASSERT_NO_FATAL_FAILURE(start_windows_game({"--record", recording.string()}));
  expect_shows(screen_after(""), "the title");
  leave_by_the_farewell("");
  ASSERT_TRUE(fs::exists(recording)) << "no file of the name given";
  EXPECT_EQ(recording_in(recording).keys, keys_of("x"));
}

// The prefix's Pictures is Wine's link to the Linux home: a folder of the prefix's
// own takes its place, so that the test writes nothing outside its files.
fs::path own_pictures_folder() {
  const fs::path pictures = app_data().parent_path().parent_path() / "Pictures";
  std::error_code ignored;
  if (fs::is_symlink(fs::symlink_status(pictures, ignored))) fs::remove(pictures);
  fs::remove_all(pictures / "Glim-Tok");
  fs::create_directories(pictures);
  return pictures;
}

TEST_F(WindowsGame, SavesPrintScreenInThePicturesKnownFolderAsExactBlocks) {
  const fs::path saved_in = own_pictures_folder() / "Glim-Tok";
  ASSERT_NO_FATAL_FAILURE(start_windows_game());
  expect_shows(screen_after(""), "the title");
  press("Print");
  std::vector<fs::path> files;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (files.empty() && std::chrono::steady_clock::now() < give_up) {
    std::error_code none_yet;
    for (const auto& entry : fs::directory_iterator(saved_in, none_yet)) {
      files.push_back(entry.path());
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  ASSERT_EQ(files.size(), 1u) << "nothing saved in " << saved_in;
  expect_title("Glim-Tok - saved " + files[0].filename().string());
  const auto saved = glimtok::testing::ReadPng(files[0]);
  ASSERT_TRUE(saved) << files[0];
  const machine::Picture expected = machine::render_picture(screen_after(""));
  const BlockSize block = four_by_three_block(expected.width, expected.height);
  const auto source = glimtok::testing::FromBlocks(*saved, block.width, block.height);
  ASSERT_TRUE(source) << "not exact blocks: " << files[0];
  EXPECT_EQ(source->rgb, expected.rgb);
  leave_by_the_farewell("");
}

TEST_F(WindowsGame, WatchesARecordingNamedOutsideAscii) {
  const fs::path recording = folder_.path() / "再生.keys";
  std::ofstream(recording) << "{Wait 300}1\n{Wait 300}x\n{Wait 300}x\n";
  ASSERT_NO_FATAL_FAILURE(start_windows_game({"--quit-at-end", "--watch", recording.string()}));
  const auto exit = wait_for_end(milliseconds(15000));
  ASSERT_TRUE(exit) << "still running";
  EXPECT_EQ(exit->code, 0) << error();
  EXPECT_EQ(output(), RunScript("1xx").standard_output);
}

// The answers that need no window: the same bytes as the Linux game's, line ends and
// all, with the same exit codes.
struct AnswerCase {
  std::string name;
  std::vector<std::string> args;
  int exit_code;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowsGameAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(WindowsGameAnswer, IsTheLinuxGamesAnswer) {
  ASSERT_TRUE(fs::exists(kUnzipped / "glimtok.exe"));
  std::vector<std::string> linux_argv = {kGlimtok};
  std::vector<std::string> windows_argv = {GLIMTOK_WINE, (kUnzipped / "glimtok.exe").string()};
  for (const std::string& arg : GetParam().args) {
    linux_argv.push_back(arg);
    windows_argv.push_back(arg);
  }
  Environment no_display = wine_environment(GLIMTOK_WINE_PREFIX);
  no_display["DISPLAY"] = std::nullopt;
  no_display["WAYLAND_DISPLAY"] = std::nullopt;
  const auto linux_run = glimtok::testing::RunCommand({linux_argv, {{"DISPLAY", std::nullopt}}});
  const auto windows_run = glimtok::testing::RunCommand({windows_argv, no_display});
  EXPECT_EQ(linux_run.exit_code, GetParam().exit_code);
  EXPECT_EQ(windows_run.exit_code, GetParam().exit_code);
  EXPECT_EQ(windows_run.standard_output, linux_run.standard_output);
  EXPECT_EQ(windows_run.standard_error, linux_run.standard_error);
}

INSTANTIATE_TEST_SUITE_P(Options, WindowsGameAnswer,
                         ::testing::Values(AnswerCase{"Help", {"--help"}, 0},
                                           AnswerCase{"Version", {"--version"}, 0},
                                           AnswerCase{"ARefusedScale", {"--scale", "0"}, 2}),
                         [](const auto& info) { return info.param.name; });

// The zip holds what a player needs and nothing else.
TEST(WindowsZip, HoldsTheProgramsSdlTheReadmeAndTheLicencesOnly) {
  const auto listed =
      glimtok::testing::RunCommand({{"cmake", "-E", "tar", "tf", GLIMTOK_WINDOWS_ZIP}});
  ASSERT_EQ(listed.exit_code, 0) << listed.standard_error;
  std::set<std::string> entries;
  for (const std::string& line : glimtok::testing::LinesOf(listed.standard_output)) {
    if (!line.empty() && !line.ends_with('/')) entries.insert(line);
  }
  const std::string folder = fs::path(GLIMTOK_WINDOWS_ZIP).stem().string() + "/";
  const std::set<std::string> expected = {
      folder + "glimtok.exe",
      folder + "glimtok-replay.exe",
      folder + "SDL2.dll",
      folder + "README.txt",
      folder + "licences/Glim-Tok.txt",
      folder + "licences/SDL2.txt",
      folder + "licences/libpng.txt",
      folder + "licences/zlib.txt",
      folder + "licences/mingw-w64-runtime.txt",
      folder + "licences/GCC-runtime.txt",
  };
  EXPECT_EQ(entries, expected);
}

}  // namespace
}  // namespace glimtok::sdl
