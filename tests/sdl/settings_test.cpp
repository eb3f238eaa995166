// The settings file: where it is, how its lines are read and written, and a
// save that replaces the file whole or leaves it as it was.

#include "host/sdl/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::sdl {
namespace {

using glimtok::testing::ReadFile;
using glimtok::testing::ScratchFolder;

struct PathCase {
  std::string name;
  const char* xdg_config_home;
  const char* home;
  std::optional<std::filesystem::path> path;
};

void PrintTo(const PathCase& path, std::ostream* out) {
  *out << path.name;
}

class SettingsPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, FollowsTheConfigurationFolderOfTheUser) {
  EXPECT_EQ(settings_path(GetParam().xdg_config_home, GetParam().home), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsPath,
    ::testing::Values(
        PathCase{"ConfigHome", "/home/ann/cfg", "/home/ann", "/home/ann/cfg/glimtok/settings"},
        PathCase{"ConfigHomeUnset", nullptr, "/home/ann", "/home/ann/.config/glimtok/settings"},
        PathCase{"ConfigHomeEmpty", "", "/home/ann", "/home/ann/.config/glimtok/settings"},
        PathCase{"ConfigHomeRelative", "cfg", "/home/ann", "/home/ann/.config/glimtok/settings"},
        PathCase{"ConfigHomeWithoutHome", "/cfg", nullptr, "/cfg/glimtok/settings"},
        PathCase{"Neither", nullptr, nullptr, std::nullopt},
        PathCase{"HomeEmpty", nullptr, "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

Settings every_one_changed() {
  Settings settings;
  settings.fullscreen = true;
  settings.window_size = WindowSize{1000, 750};
  settings.volume_percent = 35;
  settings.mute = true;
  settings.quit_at_end = true;
  return settings;
}

TEST(SettingsText, IsOneKeyEqualsValueLinePerSettingAndReadsBackTheSame) {
  const std::string text = format_settings(every_one_changed());
  EXPECT_EQ(text,
            "# Glim-Tok's settings, written by the game when one of them changes.\n"
            "fullscreen = yes\n"
            "window-size = 1000x750\n"
            "volume = 35\n"
            "mute = yes\n"
            "quit-at-end = yes\n");
  const ReadSettings read = parse_settings(text, "settings");
  EXPECT_EQ(read.settings, every_one_changed());
  EXPECT_TRUE(read.skipped.empty());
}

TEST(SettingsText, LeavesOutASizeNeverKept) {
  EXPECT_EQ(format_settings({}),
            "# Glim-Tok's settings, written by the game when one of them changes.\n"
            "fullscreen = no\n"
            "volume = 100\n"
            "mute = no\n"
            "quit-at-end = no\n");
}

TEST(SettingsText, TakesSpacesCommentsBlankLinesOtherWordsAndLineEnds) {
  const ReadSettings read = parse_settings(
      "  # a comment\r\n\n\tfullscreen=on\r\nwindow-size =1000x750  \nvolume= 35\nmute = true\n"
      "quit-at-end = off\nquit-at-end = yes",
      "settings");
  EXPECT_EQ(read.settings, every_one_changed());
  EXPECT_TRUE(read.skipped.empty());
}

struct DamagedCase {
  std::string name;
  std::string line;
  std::string why;
};

void PrintTo(const DamagedCase& damaged, std::ostream* out) {
  *out << damaged.name;
}

class DamagedLine : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedLine, IsSkippedAndNamedAndTheOthersHold) {
  const DamagedCase& damaged = GetParam();
  const ReadSettings read =
      parse_settings("volume = 35\n" + damaged.line + "\nmute = yes\n", "/home/ann/settings");
  Settings expected;
  expected.volume_percent = 35;
  expected.mute = true;
  EXPECT_EQ(read.settings, expected);
  ASSERT_EQ(read.skipped.size(), 1u);
  EXPECT_EQ(read.skipped[0], "/home/ann/settings:2: skipped " + damaged.why);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedLine,
    ::testing::Values(
        DamagedCase{"NoEquals", "fullscreen", "\"fullscreen\": not a key = value line"},
        DamagedCase{"UnknownKey", "colour = red",
                    "\"colour = red\": no setting is called \"colour\""},
        DamagedCase{"EmptyKey", "= 3", "\"= 3\": no setting is called \"\""},
        DamagedCase{"BadYesNo", "fullscreen = maybe",
                    "\"fullscreen = maybe\": fullscreen takes yes or no"},
        DamagedCase{"VolumeTooLoud", "volume = 101",
                    "\"volume = 101\": volume takes a whole number from 0 to 100"},
        DamagedCase{"VolumeEmpty",
                    "volume =", "\"volume =\": volume takes a whole number from 0 to 100"},
        DamagedCase{"VolumeWord", "volume = loud",
                    "\"volume = loud\": volume takes a whole number from 0 to 100"},
        DamagedCase{"SizeTooSmall", "window-size = 319x240",
                    "\"window-size = 319x240\": window-size takes WIDTHxHEIGHT, at least "
                    "320x240"},
        DamagedCase{"SizeTooLarge", "window-size = 16385x240",
                    "\"window-size = 16385x240\": window-size takes WIDTHxHEIGHT, at least "
                    "320x240"},
        DamagedCase{"SizeHalf", "window-size = 640",
                    "\"window-size = 640\": window-size takes WIDTHxHEIGHT, at least 320x240"},
        // A terminal's escape codes and a very long line are not shown as they are.
        DamagedCase{"ControlCharacters", "\x1b[31mred", "\"?[31mred\": not a key = value line"},
        DamagedCase{"LongLine", std::string(100, 'a'),
                    "\"" + std::string(60, 'a') + "...\": not a key = value line"}),
    [](const auto& info) { return info.param.name; });

TEST(SettingsText, OfSomethingElseNamesItsFirstFiveBadLinesAndCountsTheRest) {
  std::string text = "volume = 35\n";
  for (int i = 0; i < 1000; ++i)
    text +=
        "\x7f"
        "ELF garbage\n";
  const ReadSettings read = parse_settings(text, "settings");
  EXPECT_EQ(read.settings.volume_percent, 35);
  ASSERT_EQ(read.skipped.size(), 6u);
  EXPECT_EQ(read.skipped[0], "settings:2: skipped \"?ELF garbage\": not a key = value line");
  EXPECT_EQ(read.skipped[4], "settings:6: skipped \"?ELF garbage\": not a key = value line");
  EXPECT_EQ(read.skipped[5], "settings: skipped 995 more lines that cannot be read");
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_.path()); }
  std::filesystem::path path() const { return folder_.path() / "glimtok" / "settings"; }
  ScratchFolder folder_{"glimtok-settings"};
};

TEST_F(SettingsFile, ThatIsMissingGivesTheDefaultsAndNoWord) {
  const ReadSettings read = load_settings(path());
  EXPECT_EQ(read.settings, Settings{});
  EXPECT_TRUE(read.skipped.empty());
}

TEST_F(SettingsFile, SavedIsReadBackAndLeavesNoTemporaryFile) {
  ASSERT_EQ(save_settings(path(), every_one_changed()), std::nullopt);
  EXPECT_EQ(ReadFile(path()), format_settings(every_one_changed()));
  EXPECT_EQ(load_settings(path()).settings, every_one_changed());
  // A second save replaces the first.
  ASSERT_EQ(save_settings(path(), {}), std::nullopt);
  EXPECT_EQ(ReadFile(path()), format_settings({}));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path().parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"settings"});
}

TEST_F(SettingsFile, ThatIsAFolderOrAPipeGivesTheDefaultsWithOneWord) {
  std::filesystem::create_directories(path());
  ReadSettings read = load_settings(path());
  EXPECT_EQ(read.settings, Settings{});
  EXPECT_EQ(read.skipped, std::vector<std::string>{"cannot read " + path().string() +
                                                   ": not a plain file; the defaults hold"});
  std::filesystem::remove(path());
  // A pipe with no writer would hold a reader that waited.
  ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
  read = load_settings(path());
  EXPECT_EQ(read.settings, Settings{});
  EXPECT_EQ(read.skipped.size(), 1u);
}

TEST_F(SettingsFile, ThatCannotBeSavedLeavesTheOldOneAndSaysWhy) {
  ASSERT_EQ(save_settings(path(), every_one_changed()), std::nullopt);
  // Its folder replaced by a file: no folder to write in.
  const std::filesystem::path blocked = folder_.path() / "blocked" / "settings";
  std::ofstream(folder_.path() / "blocked") << "not a folder";
  const auto why = save_settings(blocked, {});
  ASSERT_TRUE(why);
  EXPECT_TRUE(why->starts_with((folder_.path() / "blocked").string() + ": ")) << *why;
  // Not even root may make a folder in /proc.
  EXPECT_TRUE(save_settings("/proc/glimtok/settings", {}));
  EXPECT_EQ(ReadFile(path()), format_settings(every_one_changed()));
}

}  // namespace
}  // namespace glimtok::sdl
