// Print Screen's file: where it goes, what it is called, and what it holds.

#include "host/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "machine/display.h"
#include "support/elapsed_time.h"
#include "support/file_text.h"
#include "support/png_reading.h"
#include "support/scratch_folder.h"

namespace glimtok::sdl {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// 2026-12-22 19:05:33.042 UTC.
const system_clock::time_point kMoment =
    system_clock::from_time_t(1797966333) + std::chrono::milliseconds(42);

// Sets an environment variable for the test's length, or removes it.
class ScopedVariable {
 public:
  // The old value is copied before setenv or unsetenv runs, because either may invalidate the
  // pointer from getenv. tzset makes a change of TZ count at once for local times. The environment
  // belongs to the whole process, so this suits only code where no other thread changes it
  // meanwhile.
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
    ::tzset();
  }
  // Puts back the old value, or removes the variable if there was none. Objects in one scope undo
  // their work in reverse order, so two for the same name nest: the second restores the first
  // one's value, the first the original.
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
    ::tzset();
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  // Empty when the variable was not set at all, which differs from being set to an empty string.
  std::optional<std::string> old_;
};

// A graphics screen with one drawn row, 77, whose colours run 0, 1, 2, 3, 0 and so on.
// Neighbouring pixels differ, so a picture that is shifted, smoothed or scaled unevenly does not
// pass for the right one. The row fills indexes 24640 (77 * 320) to 24959.
machine::VideoMemory some_graphics() {
  machine::VideoMemory video;
  video.mode = machine::VideoMode::Graphics320;
  for (int x = 0; x < 320; ++x) video.pixels[static_cast<std::size_t>(77) * 320 + x] = x % 4;
  return video;
}

TEST(ScreenshotName, IsTheLocalDateAndTimeToTheMillisecond) {
  const ScopedVariable utc("TZ", "UTC");
  EXPECT_EQ(screenshot_name(kMoment), "Glim-Tok 2026-12-22 19-05-33.042.png");
  // In the POSIX form of TZ the sign counts westward, so CET-1 is one hour ahead of UTC and 19:05
  // becomes 20:05. No rule for summer time follows, so the result does not depend on the machine's
  // time zone data.
  const ScopedVariable berlin("TZ", "CET-1");
  EXPECT_EQ(screenshot_name(kMoment), "Glim-Tok 2026-12-22 20-05-33.042.png");
}

TEST(SaveScreenshot, WritesEachPixelAsAnExactBlockAtFourByThreeAndNeverReplacesAnother) {
  const ScopedVariable utc("TZ", "UTC");
  const testing::ScratchFolder scratch("screenshot");
  // Neither of the two levels exists yet, so the first save has to make both.
  const fs::path folder = scratch.path() / "Pictures" / "Glim-Tok";
  // One round for each kind of screen: the drawn graphics, then a default VideoMemory, which is
  // the text screen.
  for (const machine::VideoMemory& video : {some_graphics(), machine::VideoMemory{}}) {
    // Both saves get the same moment, so they want the same file name and the second has to find
    // another.
    const auto first = save_screenshot(video, folder, kMoment);
    const auto second = save_screenshot(video, folder, kMoment);
    // The message after << is evaluated only when the check fails, and then the variant holds the
    // string with the reason, so std::get does not throw.
    ASSERT_TRUE(std::holds_alternative<fs::path>(first)) << std::get<std::string>(first);
    ASSERT_TRUE(std::holds_alternative<fs::path>(second)) << std::get<std::string>(second);
    EXPECT_NE(std::get<fs::path>(first), std::get<fs::path>(second));
    const machine::Picture expected = machine::render_picture(video);
    // 320x200 as 5x6 blocks, the 640x200 text screen as 5x12: 4:3 in any viewer.
    const bool text = video.mode != machine::VideoMode::Graphics320;
    // Graphics become 320 * 5 by 200 * 6, that is 1600x1200; text becomes 640 * 5 by 200 * 12,
    // that is 3200x2400.
    const int block_height = text ? 12 : 6;
    for (const fs::path& path : {std::get<fs::path>(first), std::get<fs::path>(second)}) {
      const auto written = glimtok::testing::ReadPng(path);
      ASSERT_TRUE(written) << path;
      EXPECT_EQ(written->width, expected.width * 5);
      EXPECT_EQ(written->height, expected.height * block_height);
      // The 4:3 shape without division: 1600 * 3 and 1200 * 4 are both 4800.
      EXPECT_EQ(written->width * 3, written->height * 4);
      // Takes the blocks back to single pixels, and gives nothing when a block is not of one
      // colour. The colours can then be compared with the rendered picture exactly.
      const auto source = glimtok::testing::FromBlocks(*written, 5, block_height);
      ASSERT_TRUE(source) << "not exact blocks: " << path;
      EXPECT_EQ(source->rgb, expected.rgb) << path;
      const auto texts = glimtok::testing::PngTexts(path);
      // contains is asked first because at throws on a missing key; a file without the entry then
      // fails with "(none)" instead of an exception.
      EXPECT_EQ(texts.contains("Source size") ? texts.at("Source size") : "(none)",
                text ? "640x200 pixels, each a 5x12 block" : "320x200 pixels, each a 5x6 block");
    }
    // Empties the place for the next round and for the names checked after the loop, where the
    // first save must get the plain name and only the second the " (2)".
    fs::remove_all(folder);
  }
  EXPECT_EQ(std::get<fs::path>(save_screenshot(some_graphics(), folder, kMoment)).filename(),
            "Glim-Tok 2026-12-22 19-05-33.042.png");
  EXPECT_EQ(std::get<fs::path>(save_screenshot(some_graphics(), folder, kMoment)).filename(),
            "Glim-Tok 2026-12-22 19-05-33.042 (2).png");
}

TEST(SaveScreenshot, SaysWhyWhenTheFolderCannotBeMadeAndWritesNothing) {
  const testing::ScratchFolder scratch("screenshot");
  fs::create_directories(scratch.path());
  // A regular file where a parent folder is needed makes creating the folder fail whatever the
  // user's rights, so the test also works for root.
  std::ofstream(scratch.path() / "Pictures") << "a file where the folder should be";
  const fs::path folder = scratch.path() / "Pictures" / "Glim-Tok";
  const auto saved = save_screenshot(some_graphics(), folder, kMoment);
  ASSERT_TRUE(std::holds_alternative<std::string>(saved));
  // Only the start is fixed, the folder's path and a colon; the reason after it is left open.
  EXPECT_TRUE(std::get<std::string>(saved).starts_with(folder.string() + ": "))
      << std::get<std::string>(saved);
  EXPECT_TRUE(fs::is_regular_file(scratch.path() / "Pictures"));
}

// Where user-dirs.dirs is looked for.
enum class ConfigHome { kNamed, kUnset, kRelative };

// One user-dirs.dirs and the screenshot folder it must lead to. An empty user_dirs means that no
// file is written, while "" writes an empty one; the cases NoFile and EmptyFile differ in just
// this.
struct FolderCase {
  std::string name;
  // The user's user-dirs.dirs, if any, with @ROOT@ for the scratch folder.
  std::optional<std::string> user_dirs;
  std::string expected;  // below the scratch folder
  ConfigHome config_home = ConfigHome::kNamed;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
  *out << c.name;
}

// Puts the scratch folder's path for every @ROOT@, whose length is the 6 below. The search starts
// again from the front after each replacement, so root itself must not contain @ROOT@, or the loop
// would not end.
std::string with_root(std::string text, const std::string& root) {
  for (std::size_t at = text.find("@ROOT@"); at != std::string::npos; at = text.find("@ROOT@")) {
    text.replace(at, 6, root);
  }
  return text;
}

class ScreenshotFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ScreenshotFolder, IsTheUsersPicturesFolder) {
  const FolderCase& c = GetParam();
  const testing::ScratchFolder scratch("screenshot");
  const fs::path home = scratch.path() / "home";
  // For kUnset and kRelative the file goes to home/.config, the place that must be used when
  // XDG_CONFIG_HOME gives no absolute path.
  const fs::path config =
      c.config_home == ConfigHome::kNamed ? scratch.path() / "config" : home / ".config";
  // With kNamed the home folder itself is never made, so the answer must not depend on the folders
  // being there.
  fs::create_directories(config);
  if (c.user_dirs)
    std::ofstream(config / "user-dirs.dirs") << with_root(*c.user_dirs, scratch.path());
  const ScopedVariable home_variable("HOME", home.string());
  // Stays empty for kUnset, and ScopedVariable then removes the variable, so a value from the
  // session that runs the tests cannot leak in.
  std::optional<std::string> config_home;
  if (c.config_home == ConfigHome::kNamed) config_home = config.string();
  if (c.config_home == ConfigHome::kRelative) config_home = "config";
  const ScopedVariable config_variable("XDG_CONFIG_HOME", config_home);
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(screenshot_folder(), scratch.path() / c.expected);
  // Bounds the time on every machine, with no regard to elapsed_time_checked: a lookup that ran
  // the file as a shell script would sit through the "sleep 30" of the ShellCode cases.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3));
}

// Each expected path is the folder named by the file, or home/Pictures where it names none, with
// Glim-Tok added: "$HOME/Bilder" gives home/Bilder/Glim-Tok. NulInThePath passes a length because
// a string made from the bare literal would stop at the NUL; 32 reaches the closing quote. In
// PastTheMostRead the comment line alone fills 65536 bytes, so the entry begins after them.
// LastLineCounts has no newline at its end, and its last line still counts.
INSTANTIATE_TEST_SUITE_P(
    Homes, ScreenshotFolder,
    ::testing::Values(
        FolderCase{"BelowHome", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "home/Bilder/Glim-Tok"},
        FolderCase{"Absolute", "XDG_PICTURES_DIR=\"@ROOT@/Fotos\"\n", "Fotos/Glim-Tok"},
        FolderCase{"NoFile", std::nullopt, "home/Pictures/Glim-Tok"},
        FolderCase{"EmptyFile", "", "home/Pictures/Glim-Tok"},
        // The home folder stands for none.
        FolderCase{"Home", "XDG_PICTURES_DIR=\"$HOME\"\n", "home/Pictures/Glim-Tok"},
        FolderCase{"HomeWithSlash", "XDG_PICTURES_DIR=\"$HOME/\"\n", "home/Pictures/Glim-Tok"},
        FolderCase{"HomeByItsPath", "XDG_PICTURES_DIR=\"@ROOT@/home/\"\n",
                   "home/Pictures/Glim-Tok"},
        // As xdg-user-dirs-update writes it: a header of comments, names shell-escaped.
        FolderCase{"WrittenByTheTool",
                   "# This file is written by xdg-user-dirs-update\n"
                   "# XDG_PICTURES_DIR=\"$HOME/Commented\"\n"
                   "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                   "XDG_PICTURES_DIR=\"$HOME/Dad\\\"s \\$aved \\\\ \\`Pictures\\`\"\n"
                   "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
                   "home/Dad\"s $aved \\ `Pictures`/Glim-Tok"},
        FolderCase{"CommentedOnly", "#XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                   "home/Pictures/Glim-Tok"},
        FolderCase{"LastLineCounts",
                   "XDG_PICTURES_DIR=\"$HOME/First\"\nXDG_PICTURES_DIR=\"$HOME/Second\"",
                   "home/Second/Glim-Tok"},
        FolderCase{"BlanksAround", "  XDG_PICTURES_DIR = \"$HOME/Bilder\"  \n",
                   "home/Bilder/Glim-Tok"},
        FolderCase{"OtherNamesOnly",
                   "XDG_PICTURES_DIRS=\"$HOME/A\"\nMY_XDG_PICTURES_DIR=\"$HOME/B\"\n",
                   "home/Pictures/Glim-Tok"},
        // Only the two forms: a relative path, an unquoted one, another variable or a
        // quote left open names none, and the file is never run.
        FolderCase{"Relative", "XDG_PICTURES_DIR=\"Bilder\"\n", "home/Pictures/Glim-Tok"},
        FolderCase{"Unquoted", "XDG_PICTURES_DIR=$HOME/Bilder\n", "home/Pictures/Glim-Tok"},
        FolderCase{"OtherVariable", "XDG_PICTURES_DIR=\"$HOMEWORK/Bilder\"\n",
                   "home/Pictures/Glim-Tok"},
        FolderCase{"QuoteLeftOpen", "XDG_PICTURES_DIR=\"$HOME/Bilder\n", "home/Pictures/Glim-Tok"},
        FolderCase{"ShellCode", "sleep 30\nXDG_PICTURES_DIR=\"$(echo /tmp)\"\n",
                   "home/Pictures/Glim-Tok"},
        FolderCase{"ShellCodeBeforeALine", "sleep 30\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                   "home/Bilder/Glim-Tok"},
        FolderCase{"NulInThePath", std::string("XDG_PICTURES_DIR=\"$HOME/Bil\0der\"\n", 32),
                   "home/Pictures/Glim-Tok"},
        // A line past the first 64 KiB is not read.
        FolderCase{"PastTheMostRead",
                   std::string(64 * 1024, '#') + "\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                   "home/Pictures/Glim-Tok"},
        // ~/.config when XDG_CONFIG_HOME is unset or relative.
        FolderCase{"ConfigHomeUnset", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "home/Bilder/Glim-Tok",
                   ConfigHome::kUnset},
        FolderCase{"ConfigHomeRelative", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                   "home/Bilder/Glim-Tok", ConfigHome::kRelative}),
    [](const auto& info) { return info.param.name; });

// A user-dirs.dirs that is a pipe is not read: nothing waits for a writer.
TEST(ScreenshotFolderFile, ThatIsAPipeNamesNoneAndHoldsNoOne) {
  const testing::ScratchFolder scratch("screenshot");
  const fs::path home = scratch.path() / "home";
  const fs::path config = scratch.path() / "config";
  fs::create_directories(home);
  fs::create_directories(config);
  // Opening a pipe to read normally waits for a writer, and none ever comes here. A lookup that
  // did so would not return, so the test would hang rather than fail on the time below.
  ASSERT_EQ(::mkfifo((config / "user-dirs.dirs").c_str(), 0600), 0);
  const ScopedVariable home_variable("HOME", home.string());
  const ScopedVariable config_variable("XDG_CONFIG_HOME", config.string());
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(screenshot_folder(), home / "Pictures" / "Glim-Tok");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3));
}

// A pictures folder that takes a second to be found (a home folder on a slow server),
// asked for through a lookup that counts its runs.
class TimedSlowPicturesTool : public ::testing::Test {
 protected:
  // Called by the saver while the test's own thread goes on, which is why the counter is atomic.
  // The count goes up before the sleep, so a second lookup shows even if it has not finished.
  fs::path slow_folder() {
    ++runs_;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return pictures_ / "Glim-Tok";
  }

  // The screenshots saved so far, by name.
  std::vector<fs::path> saved() const {
    std::vector<fs::path> files;
    // A directory_iterator throws on a folder that does not exist, and until the first save there
    // is none; that state counts as nothing saved.
    if (!fs::is_directory(pictures_ / "Glim-Tok")) return files;
    for (const auto& entry : fs::directory_iterator(pictures_ / "Glim-Tok")) {
      files.push_back(entry.path());
    }
    // The iterator gives no fixed order. Names begin with date and time in fixed widths, so
    // sorting by name also sorts by moment.
    std::ranges::sort(files);
    return files;
  }

  // The order of these members matters: pictures_ is built from scratch_. The savers are locals of
  // the test bodies and are destroyed before the fixture, so the lookups that capture this keep a
  // live object.
  const testing::ScratchFolder scratch_{"screenshot-saver"};
  const fs::path pictures_ = scratch_.path() / "Bilder";
  const ScopedVariable utc_{"TZ", "UTC"};
  std::atomic<int> runs_{0};
};

TEST_F(TimedSlowPicturesTool, HoldsNoPressAndSavesThePressesBeforeItsAnswerWhenItComes) {
  ScreenshotSaver saver({}, [this] { return slow_folder(); });
  const machine::VideoMemory text;
  std::vector<system_clock::time_point> moments;
  // Five presses, 1 ms apart, are named by the times .042 to .046, so no name needs a number
  // added. Graphics and text alternate, so pictures saved under each other's names would show.
  for (int press = 0; press < 5; ++press) {
    moments.push_back(kMoment + std::chrono::milliseconds(press));
    const auto pressed = std::chrono::steady_clock::now();
    // The graphics screen is a temporary that is gone when the statement ends, long before the
    // folder is known, so the saver has to hold the picture itself.
    saver.save(press % 2 == 0 ? some_graphics() : text, moments.back());
    if (testing::elapsed_time_checked()) {
      EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(50))
          << "press " << press + 1;
    }
  }
  // The lookup takes a full second and the presses only a fraction of it, so no file can be there
  // yet.
  EXPECT_TRUE(saved().empty()) << "saved before the folder was found";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls instead of calling finish_saves, to show that the waiting presses are saved without
  // being asked for.
  while (saved().size() < 5 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Each press as it stood, as a save of its own would have written it.
  const fs::path reference = scratch_.path() / "reference";
  std::vector<fs::path> expected;
  for (int press = 0; press < 5; ++press) {
    const auto written =
        save_screenshot(press % 2 == 0 ? some_graphics() : text, reference, moments[press]);
    ASSERT_TRUE(std::holds_alternative<fs::path>(written));
    expected.push_back(std::get<fs::path>(written));
  }
  const std::vector<fs::path> files = saved();
  // An assertion, since the loop below uses the index for both lists.
  ASSERT_EQ(files.size(), 5u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].filename(), expected[i].filename());
    EXPECT_EQ(glimtok::testing::ReadFile(files[i]), glimtok::testing::ReadFile(expected[i]));
  }

  // A press after the answer is saved at once, and the folder is not asked for again.
  saver.save(text, kMoment + std::chrono::seconds(1));
  // Checked with no wait between: once the folder is known, the file must be there when save
  // returns.
  EXPECT_EQ(saved().size(), 6u);
  EXPECT_EQ(runs_, 1);
}

TEST_F(TimedSlowPicturesTool, FinishingWaitsForAPressMadeBeforeItsAnswer) {
  ScreenshotSaver saver({}, [this] { return slow_folder(); });
  saver.save(some_graphics(), kMoment);
  EXPECT_TRUE(saved().empty());
  // Has to sit out the rest of the lookup's second and then the writing, as the file is counted
  // right after it.
  saver.finish_saves();
  EXPECT_EQ(saved().size(), 1u);
  // A saver that was never given a press has nothing to wait for, so ending the game without a
  // screenshot costs no time.
  ScreenshotSaver unused;
  const auto asked = std::chrono::steady_clock::now();
  unused.finish_saves();
  if (testing::elapsed_time_checked()) {
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(50));
  }
}

// A folder that is not found in 2 s (a home folder on a server that is gone) is not
// waited for at the end: the press is left unsaved.
TEST_F(TimedSlowPicturesTool, FinishingGivesUpOnAFolderNotFoundIn2Seconds) {
  // Holds the lookup for as long as the test likes: it cannot answer before set_value, however
  // slow the machine is.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The lookup owns copies of the future and the path. A shared_future can be copied where a plain
  // future cannot, so the lambda can be copied too.
  ScreenshotSaver saver({}, [released, folder = pictures_ / "Glim-Tok"] {
    released.wait();
    return folder;
  });
  saver.save(some_graphics(), kMoment);
  const auto asked = std::chrono::steady_clock::now();
  saver.finish_saves();
  const auto waited = std::chrono::steady_clock::now() - asked;
  // The lower bound holds on any machine, since load can only lengthen a wait. The upper one, half
  // a second above it, is checked only where timing can be relied on.
  EXPECT_GE(waited, std::chrono::seconds(2));
  if (testing::elapsed_time_checked()) {
    EXPECT_LT(waited, std::chrono::milliseconds(2500));
  }
  EXPECT_TRUE(saved().empty());
  // Once found, the press is saved, and the end waits for it.
  release.set_value();
  // Giving up earlier did not drop the press: it is still pending, and a second call waits for it
  // anew and finds the folder this time.
  saver.finish_saves();
  EXPECT_EQ(saved().size(), 1u);
}

}  // namespace
}  // namespace glimtok::sdl
