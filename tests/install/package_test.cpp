// The Debian package: built by cpack from this build, unpacked into a
// throw-away root with dpkg -x (never installed on the machine), and the
// programs, desktop entry, icons and manual pages checked there.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/farewell.h"
#include "support/file_text.h"
#include "support/png_reading.h"
#include "support/virtual_display.h"

namespace glimtok::installtest {
using testing::ChildProcess;
using testing::Finished;
using testing::kFarewellOutput;
using testing::LinesOf;
using testing::RunCommand;
using testing::VirtualDisplay;
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds the Debian package once for the whole suite with cpack, unpacks it under a temporary
// folder, and lets the Package tests look at the .deb itself, at the unpacked tree or at the
// programs run straight from that tree. SetUpTestSuite leaves its results in static pointers: the
// folder, the package's path and a failure text. SetUp fails each test with that text if building
// or unpacking went wrong, so test bodies may use Root() and Deb() without checking. The Install
// test stands apart: it runs cmake's install step into a prefix folder of its own.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Drops newlines and spaces from the end only, so that a tool's one-line answer can be compared
// with a bare value: "games\n" becomes "games". The empty() test comes first because back() on an
// empty string is undefined.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The state is static because googletest runs SetUpTestSuite before it makes the first fixture
// object, and makes a new object for each test.
class Package : public ::testing::Test {
 protected:
  // Each step needs the one before: the folder, the package in it, then the unpacked tree. A step
  // that fails stores its reason in failure_ instead of asserting, and SetUp reports it in every
  // test.
  static void SetUpTestSuite() {
    // mkdtemp overwrites the six X's in place, so the string has to be writable and holds the real
    // folder name afterwards.
    std::string folder = (fs::temp_directory_path() / "glimtok-package-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
      // folder_ stays null here, which tells TearDownTestSuite that there is nothing to remove.
      failure_ = new std::string("no temporary folder");
      return;
    }
    folder_ = new fs::path(folder);
    // -B sends cpack's output into the temporary folder, where the loop below looks for it and the
    // tear-down removes it.
    const Finished packed = RunCommand({{GLIMTOK_CPACK, "-G", "DEB", "--config",
                                         GLIMTOK_BUILD_DIR "/CPackConfig.cmake", "-B", folder}});
    // The package's file name depends on version and architecture, so it is found by its
    // extension. The iterator does not descend into subfolders.
    for (const auto& entry : fs::directory_iterator(*folder_)) {
      if (entry.path().extension() == ".deb") deb_ = new fs::path(entry.path());
    }
    // A zero exit code without a .deb in the folder is a failure too; otherwise Deb() would
    // dereference null.
    if (packed.exit_code != 0 || deb_ == nullptr) {
      failure_ =
          new std::string("cpack failed:\n" + packed.standard_output + packed.standard_error);
      return;
    }
    // dpkg-deb creates the target directory itself; its parent, the temporary folder, already
    // exists.
    const Finished unpacked = RunCommand({{"dpkg-deb", "-x", deb_->string(), Root().string()}});
    if (unpacked.exit_code != 0) failure_ = new std::string("dpkg -x: " + unpacked.standard_error);
  }

  // Runs after a failed set-up as well, so any of the three pointers may be null: remove_all is
  // guarded, and delete accepts null.
  static void TearDownTestSuite() {
    if (folder_ != nullptr) fs::remove_all(*folder_);
    delete folder_;
    delete deb_;
    delete failure_;
    // googletest can run the suite again in the same process, as with --gtest_repeat. A pointer
    // left over would then be taken for the new run's package or failure.
    folder_ = deb_ = nullptr;
    failure_ = nullptr;
  }

  void SetUp() override {
    // FAIL() is a fatal failure, and after one in SetUp googletest does not run the test's body.
    if (failure_ != nullptr) FAIL() << *failure_;
  }

  // A subfolder beside the .deb, so that the package and cpack's own files are not counted among
  // the unpacked ones.
  static fs::path Root() { return *folder_ / "root"; }
  static const fs::path& Deb() { return *deb_; }

  // Splits each line at its first '=', so a value may hold more of them. A line without one, such
  // as a group header, is skipped, and a repeated key keeps its last value.
  static std::map<std::string, std::string> DesktopEntry() {
    std::map<std::string, std::string> keys;
    for (const std::string& line :
         LinesOf(testing::ReadFile(Root() / "usr/share/applications/glimtok.desktop"))) {
      const auto equals = line.find('=');
      if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
  }

 private:
  // Owned here from SetUpTestSuite to TearDownTestSuite; null means not made.
  static inline fs::path* folder_ = nullptr;
  static inline fs::path* deb_ = nullptr;
  // Null as long as nothing has failed.
  static inline std::string* failure_ = nullptr;
};

TEST_F(Package, NamesTheGameItsSectionItsMaintainerAndTheLibrariesItNeeds) {
  // The expected architecture is asked of dpkg, so the test holds on whichever machine builds the
  // package.
  const std::string architecture =
      Trimmed(RunCommand({{"dpkg", "--print-architecture"}}).standard_output);
  const std::map<std::string, std::string> expected = {
      {"Package", "glimtok"},
      {"Version", "2.0-1"},
      {"Section", "games"},
      {"Priority", "optional"},
      {"Architecture", architecture},
      {"Maintainer", "Glim-Tok developers <developers@glimtok.org>"},
  };
  for (const auto& [field, value] : expected) {
    // dpkg-deb -f with one field name prints that field's value alone, followed by a newline that
    // Trimmed removes.
    EXPECT_EQ(Trimmed(RunCommand({{"dpkg-deb", "-f", Deb().string(), field}}).standard_output),
              value)
        << field;
  }
  const std::string depends =
      RunCommand({{"dpkg-deb", "-f", Deb().string(), "Depends"}}).standard_output;
  // The space ends the package name, so "libc6 " is not satisfied by a longer name such as
  // libc6-dev. It also means that something has to follow the name, as a version bound does.
  for (const char* library : {"libc6 ", "libstdc++6 ", "libpng16-16 ", "libsdl2-2.0-0 "}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }
  // Without it a Wayland compositor that leaves decorations to the client shows no title bar.
  EXPECT_EQ(Trimmed(RunCommand({{"dpkg-deb", "-f", Deb().string(), "Recommends"}}).standard_output),
            "libdecor-0-plugin-1-cairo");
  // What --speak talks to; the game loads its library only when asked to speak.
  EXPECT_EQ(Trimmed(RunCommand({{"dpkg-deb", "-f", Deb().string(), "Suggests"}}).standard_output),
            "speech-dispatcher");
  const Finished info = RunCommand({{"dpkg-deb", "-I", Deb().string()}});
  EXPECT_EQ(info.exit_code, 0) << info.standard_error;
  EXPECT_NE(info.standard_output.find("Description: misère Nim for two players"), std::string::npos)
      << info.standard_output;
}

// Compares the complete list, so a file too many fails as surely as one missing. A file newly
// installed by the build has to be added here.
TEST_F(Package, PutsEveryFileUnderUsrAndNothingElse) {
  std::vector<std::string> expected = {
      "usr/games/glimtok",
      "usr/games/glimtok-replay",
      "usr/libexec/glimtok/glimtok-window",
      "usr/share/applications/glimtok.desktop",
      "usr/share/doc/glimtok/README.md.gz",
      "usr/share/doc/glimtok/changelog.Debian.gz",
      "usr/share/doc/glimtok/copyright",
      "usr/share/lintian/overrides/glimtok",
      "usr/share/man/man6/glimtok-replay.6.gz",
      "usr/share/man/man6/glimtok.6.gz",
      "usr/share/metainfo/org.glimtok.glimtok.metainfo.xml",
  };
  // Size 16 adds usr/share/icons/hicolor/16x16/apps/glimtok.png. The seven sizes bring the eleven
  // paths above to eighteen.
  for (const int size : kIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    expected.push_back("usr/share/icons/hicolor/" + folder + "/apps/glimtok.png");
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(Root())) {
    // Directories are left out, and paths are taken relative to the root so that they compare with
    // the list above.
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), Root()).string());
  }
  // Directory iteration has no set order, so both lists are sorted before they are compared.
  std::ranges::sort(files);
  std::ranges::sort(expected);
  EXPECT_EQ(files, expected);
  for (const char* program :
       {"usr/games/glimtok", "usr/games/glimtok-replay", "usr/libexec/glimtok/glimtok-window"}) {
    // The execute bit for others is the one that lets an ordinary user start an installed program.
    EXPECT_NE(fs::status(Root() / program).permissions() & fs::perms::others_exec, fs::perms::none)
        << program;
  }
}

TEST_F(Package, HasADesktopEntryThatValidatesAndNamesTheInstalledGameAndIcon) {
  const Finished validated = RunCommand(
      {{"desktop-file-validate", (Root() / "usr/share/applications/glimtok.desktop").string()}});
  EXPECT_EQ(validated.exit_code, 0) << validated.standard_output << validated.standard_error;
  // The validator can print warnings and still exit with 0, so its output has to be empty as well.
  EXPECT_EQ(validated.standard_output + validated.standard_error, "");

  const auto entry = DesktopEntry();
  const std::map<std::string, std::string> expected = {
      {"Type", "Application"},
      {"Name", "Glim-Tok"},
      {"Exec", "glimtok"},
      {"Icon", "glimtok"},
      {"Terminal", "false"},
      {"Categories", "Game;BoardGame;"},
      // The window's class and app id, by which docks match the window with this entry.
      {"StartupWMClass", "glimtok"},
  };
  for (const auto& [key, value] : expected) {
    // Asking contains() first keeps at() from throwing, so a missing key is reported by name and
    // the loop goes on.
    EXPECT_EQ(entry.contains(key) ? entry.at(key) : "(missing)", value) << key;
  }
  // Exec is a bare program name, which a desktop looks up on the PATH; here it is looked up in
  // usr/games.
  EXPECT_TRUE(fs::exists(Root() / "usr/games" / entry.at("Exec")));
  for (const int size : kIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    // Icon is a name without folder or extension, as icon themes expect, so the path is put
    // together from the size and that name.
    const auto icon = glimtok::testing::ReadPng(Root() / "usr/share/icons/hicolor" / folder /
                                                "apps" / (entry.at("Icon") + ".png"));
    // Has to be fatal, because the next lines dereference the optional.
    ASSERT_TRUE(icon.has_value()) << size;
    EXPECT_EQ(icon->width, size);
    EXPECT_EQ(icon->height, size);
  }
}

TEST_F(Package, ItsReplayToolShowsTheFarewell) {
  // Runs the program from the unpacked tree by its full path, so a copy installed on the machine
  // cannot answer in its place.
  const Finished farewell = RunCommand({{(Root() / "usr/games/glimtok-replay").string(), "x"}});
  EXPECT_EQ(farewell.exit_code, 0);
  EXPECT_EQ(farewell.standard_output, kFarewellOutput);
  EXPECT_EQ(farewell.standard_error, "");
}

TEST_F(Package, ItsGameWithoutADisplaySaysWhyAndEndsAsTheGraphicsFailure) {
  // Both display variables are passed without a value, so that the game finds neither an X11 nor a
  // Wayland display, even when the tests run on a desktop.
  const Finished failed = RunCommand({{(Root() / "usr/games/glimtok").string()},
                                      {{"DISPLAY", std::nullopt},
                                       {"WAYLAND_DISPLAY", std::nullopt},
                                       {"SDL_AUDIODRIVER", "dummy"}}});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.standard_output, "");
  const auto lines = LinesOf(failed.standard_error);
  // Fatal, because both lines are indexed below.
  ASSERT_EQ(lines.size(), 2u) << failed.standard_error;
  EXPECT_TRUE(lines[0].starts_with("glimtok: ")) << lines[0];
  EXPECT_EQ(lines[1], "BGI Error: Graphics not initialized (use InitGraph)");
}

TEST_F(Package, ItsGameOpensItsWindowOnADisplayAndEndsOnSigterm) {
  // Declared before the game, so it is destroyed after it and the display outlives its client.
  const VirtualDisplay display(1280, 1024);
  testing::Environment environment = display.environment();
  environment["SDL_AUDIODRIVER"] = "dummy";
  // Settings of the test's own: the user's could ask for fullscreen.
  environment["XDG_CONFIG_HOME"] = (Root() / "config").string();
  ChildProcess game({{(Root() / "usr/games/glimtok").string()}, environment});
  // The pattern is anchored at both ends, so a window whose title merely contains the name does
  // not count. The signal is sent only after this search, when the game has had time to open its
  // window.
  const std::string window = display.find_window({"--onlyvisible", "--name", "^Glim-Tok$"});
  EXPECT_FALSE(window.empty()) << "no window titled Glim-Tok";
  game.send(SIGTERM);
  // The wait is bounded, so a game that ignores the signal fails the test instead of hanging it.
  const auto exit = game.wait(5s);
  ASSERT_TRUE(exit) << "still running after SIGTERM";
  EXPECT_EQ(exit->status(), 255);
}

TEST_F(Package, PassesLintianWithoutAnErrorOrAWarning) {
  // --fail-on makes errors and warnings set the exit code; the loop below names the offending
  // lines one by one.
  const Finished checked =
      RunCommand({{"lintian", "--fail-on", "error,warning", "--info", Deb().string()}});
  EXPECT_EQ(checked.exit_code, 0) << checked.standard_output << checked.standard_error;
  for (const std::string& line : LinesOf(checked.standard_output)) {
    EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
  }
}

TEST_F(Package, CarriesTheHersheyFontsNoticeInItsCopyrightAndAChangelogOfItsVersion) {
  const std::string copyright = testing::ReadFile(Root() / "usr/share/doc/glimtok/copyright");
  EXPECT_TRUE(copyright.starts_with(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
      << copyright;
  // Each piece of the notice is searched for on its own, so line breaks between the pieces do not
  // matter.
  for (const char* notice :
       {"The Hershey Fonts were originally created by Dr.", "National Bureau of Standards.",
        "James Hurt", "Cognition, Inc.", "(mit-eddie!ci-dandelion!hurt)"}) {
    EXPECT_NE(copyright.find(notice), std::string::npos) << notice;
  }
  const Finished changelog = RunCommand(
      {{"gzip", "-dc", (Root() / "usr/share/doc/glimtok/changelog.Debian.gz").string()}});
  // The version is written out here and in the test of the control fields, so a new release
  // changes both.
  EXPECT_TRUE(changelog.standard_output.starts_with("glimtok (2.0-1) unstable; urgency=medium\n"))
      << changelog.standard_output;
  // The Debian changelog format puts two spaces between the maintainer's address and the date.
  EXPECT_NE(changelog.standard_output.find(" -- Glim-Tok developers <developers@glimtok.org>  "),
            std::string::npos)
      << changelog.standard_output;
}

TEST_F(Package, BuildsItsProgramsHardened) {
  // A sanitizer build is reported as skipped, not as passed.
  if (!GLIMTOK_HARDENED) GTEST_SKIP() << "built under sanitizers, which bring checks of their own";
  const Finished headers = RunCommand(
      {{"readelf", "-h", "-d", (Root() / "usr/libexec/glimtok/glimtok-window").string()}});
  EXPECT_NE(headers.standard_output.find("DYN (Position-Independent Executable file)"),
            std::string::npos)
      << headers.standard_output;
  // BIND_NOW has the loader resolve all symbols at start-up instead of at their first call.
  EXPECT_NE(headers.standard_output.find("BIND_NOW"), std::string::npos) << headers.standard_output;
  const Finished symbols =
      RunCommand({{"readelf", "--dyn-syms", "-W", (Root() / "usr/games/glimtok-replay").string()}});
  // The program refers to this function when it is compiled with stack protection.
  EXPECT_NE(symbols.standard_output.find("__stack_chk_fail"), std::string::npos);
  // Matches the C library's checked variants, such as __printf_chk@GLIBC. The '@' keeps
  // __stack_chk_fail from matching.
  EXPECT_NE(symbols.standard_output.find("_chk@"), std::string::npos) << "no checked function";
  // The launcher loads nothing before it holds the stop signals, and is a PIE as well.
  const Finished launcher =
      RunCommand({{"readelf", "-h", "-l", (Root() / "usr/games/glimtok").string()}});
  EXPECT_NE(launcher.standard_output.find("DYN (Position-Independent Executable file)"),
            std::string::npos)
      << launcher.standard_output;
  // readelf -l prints this phrase for a program that asks for a dynamic loader, so its absence
  // shows that the launcher is statically linked.
  EXPECT_EQ(launcher.standard_output.find("program interpreter"), std::string::npos)
      << launcher.standard_output;
}

TEST_F(Package, HasManualPagesThatRenderWithoutWarnings) {
  for (const char* name : {"glimtok", "glimtok-replay"}) {
    const fs::path page = Root() / "usr/share/man/man6" / (std::string(name) + ".6.gz");
    // With sh -c the argument after the script becomes $0, so the path needs no quoting of its
    // own. The pipeline's exit status is groff's. -ww turns on all warnings, and -P-cbou has the
    // terminal driver write plain text, without which the bare "NAME" searched for below would
    // carry formatting codes.
    const Finished rendered =
        RunCommand({{"sh", "-c", "gzip -dc \"$0\" | groff -man -Tutf8 -ww -P-cbou", page.string()},
                    {{"LC_ALL", "C.UTF-8"}}});
    EXPECT_EQ(rendered.exit_code, 0) << name;
    EXPECT_EQ(rendered.standard_error, "") << name;
    // The footer: the version and the day it was made, both from the build.
    EXPECT_NE(rendered.standard_output.find("Glim-Tok " GLIMTOK_VERSION), std::string::npos)
        << name;
    EXPECT_NE(rendered.standard_output.find(GLIMTOK_RELEASE_DATE), std::string::npos) << name;
    const Finished linted =
        RunCommand({{"sh", "-c", "gzip -dc \"$0\" | mandoc -T lint -W warning", page.string()}});
    EXPECT_EQ(linted.exit_code, 0) << name << linted.standard_output << linted.standard_error;
    // Both streams are joined, so a message fails the test whichever one it is written to.
    EXPECT_EQ(linted.standard_output + linted.standard_error, "") << name;
    const auto lines = LinesOf(rendered.standard_output);
    const auto heading = std::ranges::find(lines, "NAME");
    ASSERT_NE(heading, lines.end()) << rendered.standard_output;
    // The line after the heading is read next, so it has to exist.
    ASSERT_NE(heading + 1, lines.end());
    // Cuts off the page's indentation, leaving the "name - description" line that whatis and
    // apropos index.
    const std::string name_line = heading[1].substr(heading[1].find_first_not_of(' '));
    EXPECT_TRUE(name_line.starts_with(std::string(name) + " - ")) << name_line;
    EXPECT_NE(rendered.standard_output.find("EXIT STATUS"), std::string::npos) << name;
  }
}

TEST_F(Package, HasMetainfoThatSoftwareCentresAcceptAndThatNamesItsDesktopEntry) {
  const fs::path metainfo = Root() / "usr/share/metainfo/org.glimtok.glimtok.metainfo.xml";
  // --pedantic brings in the slightest remarks, and --no-net keeps the result independent of a
  // network connection.
  const Finished validated =
      RunCommand({{"appstreamcli", "validate", "--pedantic", "--no-net", metainfo.string()}});
  EXPECT_EQ(validated.exit_code, 0) << validated.standard_output << validated.standard_error;
  EXPECT_EQ(validated.standard_output.find("W: "), std::string::npos) << validated.standard_output;
  const std::string text = testing::ReadFile(metainfo);
  // The id has to be the desktop entry's file name, for that is how a software centre ties the two
  // together.
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">glimtok.desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(
      text.find("<release version=\"" GLIMTOK_VERSION "\" date=\"" GLIMTOK_RELEASE_DATE "\"/>"),
      std::string::npos)
      << text;
}

// Under any prefix but /usr the programs go to its bin/, where a shell and the
// desktop entry find them, and the game found through it still starts.
TEST(Install, UnderAnotherPrefixPutsTheProgramsOnItsBin) {
  std::string folder = (fs::temp_directory_path() / "glimtok-prefix-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  // --prefix overrides the prefix that the build was configured with, so the same build tree
  // serves this test and the package.
  const Finished installed =
      RunCommand({{GLIMTOK_CMAKE, "--install", GLIMTOK_BUILD_DIR, "--prefix", folder}});
  EXPECT_EQ(installed.exit_code, 0) << installed.standard_output << installed.standard_error;
  EXPECT_FALSE(fs::exists(fs::path(folder) / "games"));
  for (const char* program : {"bin/glimtok", "bin/glimtok-replay"}) {
    EXPECT_TRUE(fs::exists(fs::path(folder) / program)) << program;
  }
  // Starting it shows that the launcher still finds the rest of the game when the tree lies
  // elsewhere.
  const Finished version = RunCommand({{folder + "/bin/glimtok", "--version"}});
  EXPECT_EQ(version.exit_code, 0) << version.standard_error;
  EXPECT_TRUE(version.standard_output.starts_with("glimtok " GLIMTOK_VERSION "\n"))
      << version.standard_output;
  // Reached after any failure above except a failed mkdtemp, which leaves nothing to remove.
  fs::remove_all(folder);
}

}  // namespace
}  // namespace glimtok::installtest
