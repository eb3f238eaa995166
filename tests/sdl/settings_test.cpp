// The settings file: where it is, how its lines are read and written, and a
// save that replaces the file whole or leaves it as it was.

#include "host/sdl/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "machine/bios_keys.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::sdl {
namespace {

using glimtok::testing::ReadFile;
using glimtok::testing::ScratchFolder;

// One row of the path table: the two values settings_path takes, null standing for a variable that
// is not set, and the path it must give, nullopt where no settings file can be placed.
struct PathCase {
  std::string name;
  const char* xdg_config_home;
  const char* home;
  std::optional<std::filesystem::path> path;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; a failure then shows the row's name instead of the bytes of the struct.
void PrintTo(const PathCase& path, std::ostream* out) {
  *out << path.name;
}

class SettingsPath : public ::testing::TestWithParam<PathCase> {};

// settings_path gets both values as arguments, so no row has to change the environment of the test
// process.
TEST_P(SettingsPath, FollowsTheConfigurationFolderOfTheUser) {
  EXPECT_EQ(settings_path(GetParam().xdg_config_home, GetParam().home), GetParam().path);
}

// An unset, empty or relative configuration folder falls back to .config under the home: "cfg"
// with /home/ann gives /home/ann/.config/glimtok/settings. An absolute one is enough without a
// home; with neither, or with an empty home, there is no path. The lambda makes each row's name
// part of the test's name, so names must be unique and hold only letters, digits and underscores.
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

// Gives six settings a value other than their default and leaves speak, opponent, read_key and
// screenshot_key alone, as a default of those has no line in the file. Several tests compare the
// exact text these values make, so a setting added here changes what they expect.
Settings every_one_changed() {
  Settings settings;
  settings.fullscreen = true;
  settings.window_size = WindowSize{1000, 750};
  settings.maximized = true;
  settings.volume_percent = 35;
  settings.mute = true;
  settings.quit_at_end = true;
  return settings;
}

// The whole text is compared, which fixes the order of the lines and the comment at the head as
// well as the values; reading it back must then give equal settings.
TEST(SettingsText, IsOneKeyEqualsValueLinePerSettingAndReadsBackTheSame) {
  const std::string text = format_settings(every_one_changed());
  EXPECT_EQ(text,
            "# Glim-Tok's settings, written by the game when one of them changes.\n"
            "fullscreen = yes\n"
            "window-size = 1000x750\n"
            "maximized = yes\n"
            "volume = 35\n"
            "mute = yes\n"
            "quit-at-end = yes\n");
  // The text begins with a comment line, so an empty skipped list also shows that comments pass
  // without a word.
  const ReadSettings read = parse_settings(text, "settings");
  EXPECT_EQ(read.settings, every_one_changed());
  EXPECT_TRUE(read.skipped.empty());
}

// Unlike mute or fullscreen, which are written as "no" too, speak has no line while it is off.
// Reading "speak = no" still works, for a file that holds it.
TEST(SettingsText, SpeechIsALineOnlyWhereItWasAskedFor) {
  Settings speaking;
  speaking.speak = true;
  const std::string text = format_settings(speaking);
  // The newline in front ties the match to the start of a line, so a longer key that ends in
  // "speak" would not pass for it.
  EXPECT_NE(text.find("\nspeak = yes\n"), std::string::npos) << text;
  EXPECT_EQ(format_settings({}).find("speak"), std::string::npos);
  EXPECT_TRUE(parse_settings(text, "settings").settings.speak);
  EXPECT_FALSE(parse_settings("speak = no\n", "settings").settings.speak);
  // An option asked for turns speech on over settings that have it off.
  Options asked;
  asked.speak = true;
  EXPECT_TRUE(with_options({}, asked).speak);
}

// window_size is empty by default and has no word for that in the file, so its line is missing,
// while the other five are written even at their defaults.
TEST(SettingsText, LeavesOutASizeNeverKept) {
  EXPECT_EQ(format_settings({}),
            "# Glim-Tok's settings, written by the game when one of them changes.\n"
            "fullscreen = no\n"
            "maximized = no\n"
            "volume = 100\n"
            "mute = no\n"
            "quit-at-end = no\n");
}

TEST(SettingsText, TakesSpacesCommentsBlankLinesOtherWordsAndLineEnds) {
  const ReadSettings read = parse_settings(
      "  # a comment\r\n\n\tfullscreen=on\r\nwindow-size =1000x750  \nmaximized = on\nvolume= "
      "35\nmute = true\n"
      "quit-at-end = off\nquit-at-end = yes",
      "settings");
  EXPECT_EQ(read.settings, every_one_changed());
  EXPECT_EQ(read.skipped,
            std::vector<std::string>{
                "settings:8: quit-at-end is given again on line 9, whose value holds"});
}

// The opponent is written as SEAT:LEVEL, here two:casual. With no opponent the line is left out,
// yet "none" is a valid value to read and gives the same nullopt.
TEST(SettingsText, KeepsTheOpponentAndLeavesItOutWhileTwoPeoplePlay) {
  Settings settings;
  settings.opponent = session::OpponentChoice{session::Seat::Two, session::Level::Casual};
  const std::string text = format_settings(settings);
  EXPECT_NE(text.find("\nopponent = two:casual\n"), std::string::npos) << text;
  EXPECT_EQ(parse_settings(text, "settings").settings, settings);
  EXPECT_EQ(format_settings({}).find("opponent"), std::string::npos);
  const ReadSettings none = parse_settings("opponent = none\n", "s");
  EXPECT_EQ(none.settings.opponent, std::nullopt);
  EXPECT_TRUE(none.skipped.empty());
  // The seat is right and only the level is unknown: the value is refused as a whole, and the
  // message lists the words that would do.
  const ReadSettings bad = parse_settings("opponent = two:hard\n", "s");
  ASSERT_EQ(bad.skipped.size(), 1u);
  EXPECT_EQ(bad.skipped[0],
            "s:1: skipped \"opponent = two:hard\": opponent takes none or SEAT:LEVEL (one or two, "
            "perfect or casual)");
}

// A line that cannot be read, without its line end, and what the message says after "skipped ":
// the line in quotes as it may be shown, then the reason.
struct DamagedCase {
  std::string name;
  std::string line;
  std::string why;
};

void PrintTo(const DamagedCase& damaged, std::ostream* out) {
  *out << damaged.name;
}

// Runs each damaged line through the same three-line file, so a row has to give only the line and
// its message.
class DamagedLine : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedLine, IsSkippedAndNamedAndTheOthersHold) {
  const DamagedCase& damaged = GetParam();
  const ReadSettings read =
      parse_settings("volume = 35\n" + damaged.line + "\nmute = yes\n", "/home/ann/settings");
  // Built from the defaults, so a damaged value that got through, such as a volume of 101, would
  // make the two differ.
  Settings expected;
  expected.volume_percent = 35;
  expected.mute = true;
  EXPECT_EQ(read.settings, expected);
  ASSERT_EQ(read.skipped.size(), 1u);
  EXPECT_EQ(read.skipped[0], "/home/ann/settings:2: skipped " + damaged.why);
}

// The numbers sit just outside what is allowed: 101 is one over the loudest volume and 319 one
// under the least width. A width of 16385 is refused too, with the same message, which names only
// the least size. "F1}{F2" would read as two keys once put between the braces of a key script, so
// it is no single key name. The long line has 100 characters, of which the message shows 60 and
// then three dots.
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
        DamagedCase{"ScreenshotKeyACharacter", "screenshot-key = s",
                    "\"screenshot-key = s\": screenshot-key takes PrintScreen or a named key "
                    "such as F12 or Alt+S, not F11 or Alt+Enter"},
        DamagedCase{"ScreenshotKeyUnknown", "screenshot-key = Print",
                    "\"screenshot-key = Print\": screenshot-key takes PrintScreen or a named key "
                    "such as F12 or Alt+S, not F11 or Alt+Enter"},
        DamagedCase{"ScreenshotKeyTwo", "screenshot-key = F1}{F2",
                    "\"screenshot-key = F1}{F2\": screenshot-key takes PrintScreen or a named "
                    "key such as F12 or Alt+S, not F11 or Alt+Enter"},
        DamagedCase{"ScreenshotKeyTheFullscreenKey", "screenshot-key = F11",
                    "\"screenshot-key = F11\": screenshot-key takes PrintScreen or a named key "
                    "such as F12 or Alt+S, not F11 or Alt+Enter"},
        DamagedCase{"LongLine", std::string(100, 'a'),
                    "\"" + std::string(60, 'a') + "...\": not a key = value line"}),
    [](const auto& info) { return info.param.name; });

// A file of some other kind could give a message for each of its lines; the list is kept short
// however many there are.
TEST(SettingsText, OfSomethingElseNamesItsFirstFiveBadLinesAndCountsTheRest) {
  std::string text = "volume = 35\n";
  // The literal is in two parts because a hex escape takes every hex digit that follows: in one
  // piece, the E of ELF would become part of the escape.
  for (int i = 0; i < 1000; ++i)
    text +=
        "\x7f"
        "ELF garbage\n";
  const ReadSettings read = parse_settings(text, "settings");
  EXPECT_EQ(read.settings.volume_percent, 35);
  // The bad lines are 2 to 1001. The first five, 2 to 6, have an entry each, and the sixth entry
  // counts the other 1000 - 5 = 995.
  ASSERT_EQ(read.skipped.size(), 6u);
  EXPECT_EQ(read.skipped[0], "settings:2: skipped \"?ELF garbage\": not a key = value line");
  EXPECT_EQ(read.skipped[4], "settings:6: skipped \"?ELF garbage\": not a key = value line");
  EXPECT_EQ(read.skipped[5], "settings: skipped 995 more lines that cannot be read");
}

// Gives each test a settings path inside a scratch folder. The tests call load_settings and
// save_settings on that path and look at the files themselves to see what happened.
class SettingsFile : public ::testing::Test {
 protected:
  // Makes only the scratch folder and not the glimtok folder in it, so a first save has to make
  // that one itself.
  void SetUp() override { std::filesystem::create_directories(folder_.path()); }
  std::filesystem::path path() const { return folder_.path() / "glimtok" / "settings"; }
  // Replaces what the file held. Binary mode keeps the line ends as given, and the unnamed stream
  // is closed at the end of the statement, so the text is in the file before the next call reads
  // it.
  void write(std::string_view text) const {
    std::filesystem::create_directories(path().parent_path());
    std::ofstream(path(), std::ios::binary) << text;
  }
  // Lists hidden files too, which is how a forgotten temporary shows up. The order of a directory
  // iterator is unspecified, so a test that expects more than one name has to sort them first.
  std::vector<std::string> names_in_folder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path().parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  ScratchFolder folder_{"glimtok-settings"};
};

// Neither the file nor its folder exists here. That is no error, so the skipped list stays empty
// and there is nothing to tell the player.
TEST_F(SettingsFile, ThatIsMissingGivesTheDefaultsAndNoWord) {
  const ReadSettings read = load_settings(path());
  EXPECT_EQ(read.settings, Settings{});
  EXPECT_TRUE(read.skipped.empty());
}

TEST_F(SettingsFile, SavedIsReadBackAndLeavesNoTemporaryFile) {
  // save_settings takes the settings as they were read and as they are now, and answers nullopt
  // when it has saved or the reason as text when it has not. With no file there yet, it writes the
  // full text of format_settings.
  ASSERT_EQ(save_settings(path(), {}, every_one_changed()), std::nullopt);
  EXPECT_EQ(ReadFile(path()), format_settings(every_one_changed()));
  EXPECT_EQ(load_settings(path()).settings, every_one_changed());
  // A second save changes the values in place; a size, once kept, stays.
  ASSERT_EQ(save_settings(path(), every_one_changed(), {}), std::nullopt);
  EXPECT_EQ(ReadFile(path()),
            "# Glim-Tok's settings, written by the game when one of them changes.\n"
            "fullscreen = no\n"
            "window-size = 1000x750\n"
            "maximized = no\n"
            "volume = 100\n"
            "mute = no\n"
            "quit-at-end = no\n");
  // Comparing with a list of one name catches a temporary left behind by either save.
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"settings"});
}

TEST_F(SettingsFile, ThatIsAFolderOrAPipeGivesTheDefaultsWithOneWord) {
  // Makes a folder at the very path where the file should be.
  std::filesystem::create_directories(path());
  ReadSettings read = load_settings(path());
  EXPECT_EQ(read.settings, Settings{});
  EXPECT_EQ(read.skipped, std::vector<std::string>{"cannot read " + path().string() +
                                                   ": not a plain file; the defaults hold"});
  // The folder has to go first, as mkfifo fails with EEXIST on a name that is taken.
  std::filesystem::remove(path());
  // A pipe with no writer would hold a reader that waited.
  ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
  read = load_settings(path());
  EXPECT_EQ(read.settings, Settings{});
  EXPECT_EQ(read.skipped.size(), 1u);
}

TEST_F(SettingsFile, ThatCannotBeSavedLeavesTheOldOneAndSaysWhy) {
  ASSERT_EQ(save_settings(path(), {}, every_one_changed()), std::nullopt);
  // Its folder replaced by a file: no folder to write in.
  const std::filesystem::path blocked = folder_.path() / "blocked" / "settings";
  // A plain file now has the name of the folder the save needs, so that folder can be neither made
  // nor opened.
  std::ofstream(folder_.path() / "blocked") << "not a folder";
  const auto why = save_settings(blocked, every_one_changed(), {});
  ASSERT_TRUE(why);
  // The message begins with the folder that stands in the way and not with the settings path below
  // it.
  EXPECT_TRUE(why->starts_with((folder_.path() / "blocked").string() + ": ")) << *why;
  // Not even root may make a folder in /proc.
  EXPECT_TRUE(save_settings("/proc/glimtok/settings", every_one_changed(), {}));
  EXPECT_EQ(ReadFile(path()), format_settings(every_one_changed()));
}

// Settings a person wrote: comments, blank lines, a key the game does not know, an
// order of their own, a value given twice and Windows line ends.
constexpr std::string_view kHandWritten =
    "# my settings\r\n"
    "\n"
    "  volume=20   # no comment: a damaged value\r\n"
    "colour = red\r\n"
    "volume = 20\r\n"
    "\tmute  =  no\r\n";

// A row of the edit table: the text of a file, a change to the settings read from it and the whole
// text expected afterwards. The change is a plain function pointer, so its lambda cannot capture
// anything.
struct EditCase {
  std::string name;
  std::string text;
  void (*change)(Settings&);
  std::string edited;
};

void PrintTo(const EditCase& edit, std::ostream* out) {
  *out << edit.name;
}

class SettingsEdit : public ::testing::TestWithParam<EditCase> {};

// edit_settings works from the difference between two Settings and not from the values alone: a
// key that is equal in both is not touched, whatever its line looks like.
TEST_P(SettingsEdit, ChangesOnlyTheValuesOfTheChangedKeysAndKeepsEveryOtherByte) {
  // What this run read at start: volume 20 (the last line holds).
  const Settings before = parse_settings(GetParam().text, "settings").settings;
  // Starting from a copy of what the text itself gave, the only difference is the one the row
  // makes. Where it makes none, the text must come back byte for byte.
  Settings after = before;
  GetParam().change(after);
  EXPECT_EQ(edit_settings(GetParam().text, before, after), GetParam().edited);
}

// In the hand-written text, the first volume line is damaged, since a # after a value starts no
// comment, so a new volume goes into the later "volume = 20" line. Spacing and line ends around a
// value stay: "\tmute  =  no\r\n" becomes "\tmute  =  yes\r\n". A missing key goes to the end with
// a plain line feed, after one is added to a last line that lacks it; a last line that is only
// changed gets none. "mute =" gains a space before its new value.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsEdit,
    ::testing::Values(
        EditCase{"NothingChanged", std::string(kHandWritten), [](Settings&) {},
                 std::string(kHandWritten)},
        EditCase{"TheLastLineOfAKeyGivenTwice", std::string(kHandWritten),
                 [](Settings& s) { s.volume_percent = 35; },
                 "# my settings\r\n\n  volume=20   # no comment: a damaged value\r\n"
                 "colour = red\r\nvolume = 35\r\n\tmute  =  no\r\n"},
        EditCase{"AValueInItsOwnSpacing", std::string(kHandWritten),
                 [](Settings& s) { s.mute = true; },
                 "# my settings\r\n\n  volume=20   # no comment: a damaged value\r\n"
                 "colour = red\r\nvolume = 20\r\n\tmute  =  yes\r\n"},
        EditCase{"AMissingKeyAppended", std::string(kHandWritten),
                 [](Settings& s) {
                   // Two missing keys at once, to fix their order: they are appended in the order
                   // format_settings writes them.
                   s.fullscreen = true;
                   s.window_size = WindowSize{640, 480};
                 },
                 std::string(kHandWritten) + "fullscreen = yes\nwindow-size = 640x480\n"},
        EditCase{"AfterALastLineWithoutItsEnd", "volume = 20", [](Settings& s) { s.mute = true; },
                 "volume = 20\nmute = yes\n"},
        EditCase{"ALastLineWithoutItsEndKeepsIt", "mute = no", [](Settings& s) { s.mute = true; },
                 "mute = yes"},
        EditCase{"AnEmptyValue", "mute =\n", [](Settings& s) { s.mute = true; }, "mute = yes\n"},
        EditCase{"AfterAByteOrderMark", "\xef\xbb\xbfmute = no\n",
                 [](Settings& s) { s.mute = true; }, "\xef\xbb\xbfmute = yes\n"}),
    [](const auto& info) { return info.param.name; });

// ScrollLock is the default and is held as nullopt, so any other key is a BiosKey and is written
// by its key script name.
TEST(SettingsText, TakesAReadKeyByItsKeyScriptNameOrScrollLock) {
  const ReadSettings read = parse_settings("read-key = Alt+R\n", "settings");
  EXPECT_TRUE(read.skipped.empty());
  EXPECT_EQ(read.settings.read_key, machine::alt_key('R'));
  // Editing an empty text adds only the line of the changed key, without the comment line that
  // format_settings puts at the head.
  EXPECT_EQ(edit_settings("", {}, read.settings), "read-key = Alt+R\n");
  EXPECT_EQ(parse_settings("read-key = ScrollLock\n", "settings").settings.read_key, std::nullopt);
  // A bare character, F11, Alt+Enter and a part of the name ScrollLock are all refused. Since
  // nullopt also means ScrollLock, only the entry in skipped tells a refused value from an
  // accepted default.
  for (const char* refused : {"r", "F11", "Alt+Enter", "Scroll"}) {
    const ReadSettings bad = parse_settings("read-key = " + std::string(refused) + "\n", "s");
    EXPECT_EQ(bad.skipped.size(), 1u) << refused;
    EXPECT_EQ(bad.settings.read_key, std::nullopt) << refused;
  }
}

TEST(SettingsText, TakesAScreenshotKeyByItsKeyScriptNameOrPrintScreen) {
  // A key nullopt stands for PrintScreen, the default, which has no BiosKey here.
  struct Case {
    std::string_view value;
    std::optional<machine::BiosKey> key;
  };
  for (const Case& c :
       {Case{"F12", machine::bios_key(machine::NamedKey::F12, machine::Modifier::None)},
        Case{"Shift+F5", machine::bios_key(machine::NamedKey::F5, machine::Modifier::Shift)},
        Case{"Alt+S", machine::alt_key('S')}, Case{"Ctrl+P", machine::ctrl_key('P')},
        Case{"Esc", machine::bios_key(machine::NamedKey::Esc, machine::Modifier::None)},
        Case{"PrintScreen", std::nullopt}}) {
    // Each name must give exactly the key that the functions of bios_keys.h build, with its
    // modifier: Shift+F5 is F5 with Shift and not plain F5.
    const ReadSettings read =
        parse_settings("screenshot-key = " + std::string(c.value) + "\n", "settings");
    EXPECT_TRUE(read.skipped.empty()) << c.value;
    EXPECT_EQ(read.settings.screenshot_key, c.key) << c.value;
    // Written back as it was read.
    Settings chosen;
    // For PrintScreen the chosen settings equal the defaults, so there is no difference to write
    // and the text stays empty. Each of the other keys comes back as the name it was read from.
    chosen.screenshot_key = c.key;
    const std::string written = edit_settings("", {}, chosen);
    EXPECT_EQ(written, c.key ? "screenshot-key = " + std::string(c.value) + "\n" : "") << c.value;
  }
}

TEST(SettingsText, NamesAKeyGivenTwiceOnceAndTheLastHolds) {
  const ReadSettings read =
      parse_settings("volume = 20\nmute = yes\nvolume = 30\nvolume = 40\n", "settings");
  EXPECT_EQ(read.settings.volume_percent, 40);
  EXPECT_EQ(read.skipped, std::vector<std::string>{
                              "settings:1: volume is given again on line 4, whose value holds"});
}

// Taken as text, the three bytes of the mark would become part of the first key's name, and the
// volume line would be skipped as an unknown setting.
TEST(SettingsText, SkipsAByteOrderMark) {
  const ReadSettings read = parse_settings("\xef\xbb\xbfvolume = 35\n", "settings");
  EXPECT_EQ(read.settings.volume_percent, 35);
  // front() is evaluated only when the check fails, and then the list has an entry.
  EXPECT_TRUE(read.skipped.empty()) << read.skipped.front();
}

// The same control character comes once as the two bytes C2 9B and once as the single byte 9B, and
// each form must show as one question mark. The ü is more than one byte in UTF-8 as well but is an
// ordinary character, so it stays. The literals are split because the digits 31 would otherwise be
// read as part of the hex escape.
TEST(SettingsText, NeverEchoesAControlCharacterOfEitherSetButKeepsOtherCharacters) {
  const ReadSettings read = parse_settings(
      "\xc2\x9b"
      "31mred\n"  // CSI as UTF-8
      "\x9b"
      "31mred\n"  // CSI as one byte, which a Latin-1 terminal obeys
      "volüme = 1\n",
      "settings");
  ASSERT_EQ(read.skipped.size(), 3u);
  EXPECT_EQ(read.skipped[0], "settings:1: skipped \"?31mred\": not a key = value line");
  EXPECT_EQ(read.skipped[1], "settings:2: skipped \"?31mred\": not a key = value line");
  EXPECT_EQ(read.skipped[2], "settings:3: skipped \"volüme = 1\": no setting is called \"volüme\"");
}

TEST_F(SettingsFile, LongerThanWhatIsReadSaysSoAndIsNeverRewritten) {
  // Volume is at the start and mute comes after more than 70 KiB, well beyond the 64 KiB that are
  // read. So volume must hold, mute must keep its default, and the cut must be told.
  std::string text = "volume = 35\n";
  while (text.size() <= 70 * 1024) text += "# a long comment line, to make a file too big\n";
  text += "mute = yes\n";
  write(text);
  const ReadSettings read = load_settings(path());
  EXPECT_EQ(read.settings.volume_percent, 35);
  EXPECT_FALSE(read.settings.mute) << "read past 64 KiB";
  EXPECT_EQ(read.skipped,
            std::vector<std::string>{path().string() +
                                     ": longer than 64 KiB, no settings file of the game's; only "
                                     "its first 64 KiB were read"});
  // A save edits the text it has read. Made from the first 64 KiB, it would lose the rest of the
  // file, so it is refused and the file stays as it is, byte for byte.
  const auto why = save_settings(path(), {}, every_one_changed());
  EXPECT_EQ(
      why, path().string() + ": longer than 64 KiB, no settings file of the game's; left as it is");
  EXPECT_EQ(ReadFile(path()), text);
}

TEST_F(SettingsFile, SavedByTwoGamesKeepsBothChangesAndTheHandsEdit) {
  write("# mine\nvolume = 60\n");
  // Both games started from this file.
  const Settings started = load_settings(path()).settings;
  // The person turns the volume down while they run.
  write("# mine\nvolume = 20\n");
  // Both games hold the volume of 60 they started with, while the file now says 20. Neither
  // changed the volume itself, so neither may write its 60 back.
  Settings first = started;
  first.fullscreen = true;
  ASSERT_EQ(save_settings(path(), started, first), std::nullopt);
  // Made from the start settings and not from the first game's, so fullscreen is off both before
  // and after in this save. It is no change of this game, and the "yes" the first one saved must
  // stay.
  Settings second = started;
  second.window_size = WindowSize{640, 480};
  ASSERT_EQ(save_settings(path(), started, second), std::nullopt);
  EXPECT_EQ(ReadFile(path()), "# mine\nvolume = 20\nfullscreen = yes\nwindow-size = 640x480\n");
}

// The path leads through two links, glimtok/settings to link to dotfiles/glimtok-settings. A save
// that renamed its new file over the path itself would turn the first link into a plain file and
// leave the real one unchanged.
TEST_F(SettingsFile, SavedThroughASymbolicLinkChangesItsTargetAndKeepsTheModeAndTheLink) {
  const std::filesystem::path kept = folder_.path() / "dotfiles" / "glimtok-settings";
  std::filesystem::create_directories(kept.parent_path());
  std::ofstream(kept) << "mute = no\n";
  // A mode set on purpose, so that a replacement file that does not take over the old one's mode
  // shows in the check below.
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  std::filesystem::create_directories(path().parent_path());
  // Relative, as dotfile managers make them, and through a second link.
  std::filesystem::create_symlink("dotfiles/glimtok-settings", folder_.path() / "link");
  // A relative target counts from the folder that holds the link, so ../link leads from the
  // glimtok folder up to the scratch folder.
  std::filesystem::create_symlink("../link", path());
  Settings muted;
  muted.mute = true;
  ASSERT_EQ(save_settings(path(), {}, muted), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(path()));
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.path() / "link"));
  EXPECT_EQ(ReadFile(kept), "mute = yes\n");
  struct stat status {};
  ASSERT_EQ(::stat(kept.c_str(), &status), 0);
  // The mask drops the file type bits of st_mode and keeps the permission bits with set-user-ID,
  // set-group-ID and sticky.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // Lists the folder of the target and not that of the link: a temporary must not be left there
  // either.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kept.parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"glimtok-settings"});
}

// Two things together mark a leftover: a name made of .glimtok-settings- and six characters, and
// an age that rules out a save still going on. Ab12Cd has both, Ef34Gh is too new, and notes is
// old enough but has only five characters.
TEST_F(SettingsFile, LeftTemporariesOfAnEndedGameAreRemovedAtTheNextStart) {
  write("mute = yes\n");
  const std::filesystem::path folder = path().parent_path();
  std::ofstream(folder / ".glimtok-settings-Ab12Cd") << "half a sa";
  // Set after the stream is closed, since writing the text would make the file new again.
  std::filesystem::last_write_time(
      folder / ".glimtok-settings-Ab12Cd",
      std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10));
  // One that another game is writing this moment, and a file of the person's own.
  std::ofstream(folder / ".glimtok-settings-Ef34Gh") << "being writ";
  std::ofstream(folder / ".glimtok-settings-notes") << "mine";
  std::filesystem::last_write_time(
      folder / ".glimtok-settings-notes",
      std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10));
  // load_settings itself does the tidying, and it must still read the settings as usual.
  EXPECT_TRUE(load_settings(path()).settings.mute);
  std::vector<std::string> names = names_in_folder();
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{".glimtok-settings-Ef34Gh", ".glimtok-settings-notes",
                                             "settings"}));
}

// With the path a link, the folder that is tidied is that of the target, which other programs may
// share.
TEST_F(SettingsFile, LinkedIntoADotfilesFolderRemovesNoneOfItsOtherFiles) {
  const std::filesystem::path dotfiles = folder_.path() / "dotfiles";
  std::filesystem::create_directories(dotfiles);
  std::ofstream(dotfiles / "glimtok-settings") << "mute = yes\n";
  std::filesystem::create_directories(path().parent_path());
  std::filesystem::create_symlink("../dotfiles/glimtok-settings", path());
  // All three files get the same old age, so only their names decide which of them goes.
  const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10);
  // Another program's files, named as the game's temporaries once were, and one the game left.
  for (const char* name : {".settings-backup", ".settings-Ab12Cd", ".glimtok-settings-Ab12Cd"}) {
    std::ofstream(dotfiles / name) << "kept";
    std::filesystem::last_write_time(dotfiles / name, long_ago);
  }
  EXPECT_TRUE(load_settings(path()).settings.mute);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dotfiles)) {
    names.push_back(entry.path().filename().string());
  }
  // Plain byte order: capitals come before small letters, so Ab12Cd is ahead of backup, and the
  // leading dot puts both before glimtok-settings.
  std::ranges::sort(names);
  EXPECT_EQ(names,
            (std::vector<std::string>{".settings-Ab12Cd", ".settings-backup", "glimtok-settings"}));
  EXPECT_EQ(ReadFile(dotfiles / ".settings-backup"), "kept");
}

TEST_F(SettingsFile, ThatFailsHalfWayUnderAFileSizeLimitLeavesTheOldFileWhole) {
  // The old text is 215 bytes long. The edited one keeps its long comment, so it cannot fit in the
  // 64 bytes allowed below, and the write has to fail part of the way.
  std::string old = "# " + std::string(200, '-') + "\nvolume = 35\n";
  write(old);
  Settings before = load_settings(path()).settings;
  Settings after = every_one_changed();
  // In a child of its own, whose writes stop at 64 bytes of any file.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Going over the limit raises SIGXFSZ, which ends a process by default. With the signal ignored,
  // the write fails with EFBIG instead, and the save can clean up and say why.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit alike. A process without privileges cannot raise a hard limit again,
    // which is why this happens in a child and not in the test process.
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // A failed check in the child would not reach the parent's results, so the outcome goes back
    // as the exit status: 0 only if the save failed and its reason has the system's text for
    // EFBIG.
    const auto why = save_settings(path(), before, after);
    ::_exit(why && why->find(std::strerror(EFBIG)) != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only for a child that exited by itself, so one ended by a signal
  // stops the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail for the file's size";
  EXPECT_EQ(ReadFile(path()), old);
  // The half-written temporary must be gone as well, removed by the save that failed.
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"settings"});
}

}  // namespace
}  // namespace glimtok::sdl
