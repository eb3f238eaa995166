// glimtok-replay.exe, cross-built for Windows and run under Wine, writes what the
// Linux build writes, byte for byte: every file of its record, its standard output
// and error, and its exit status. A stream or a record file left in text mode
// doubles its line ends; a name read in the old code page loses its folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok {
namespace {

namespace fs = std::filesystem;
using testing::Environment;
using testing::Finished;
using testing::ScratchFolder;

const Environment kWine = {
    {"WINEPREFIX", GLIMTOK_WINE_PREFIX},
    {"WINEDEBUG", "-all"},
    {"WINEDLLOVERRIDES", "mscoree,mshtml="},
    // The replay tool has no window: Wine's own start-up must not look for one either.
    {"DISPLAY", std::nullopt},
    {"WAYLAND_DISPLAY", std::nullopt},
};

// Every file under the folder by its name there, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), folder).generic_string()] = testing::ReadFile(entry.path());
  }
  return files;
}

struct SameCase {
  std::string name;
  // OUT stands for the run's own folder, KEYS for a script file named outside ASCII.
  std::vector<std::string> args;
  int exit_code;  // the status both builds end with
  std::string standard_input = {};
};

void PrintTo(const SameCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr std::string_view kScriptName = "キー スクリプト.keys";

std::vector<std::string> with_places(std::vector<std::string> args, const fs::path& out,
                                     const fs::path& keys) {
  for (std::string& arg : args) {
    if (arg.starts_with("OUT")) arg = out.string() + arg.substr(3);
    if (arg == "@KEYS") arg = "@" + keys.string();
  }
  return args;
}

class WindowsReplay : public ::testing::TestWithParam<SameCase> {};

TEST_P(WindowsReplay, WritesWhatTheLinuxBuildWrites) {
  ASSERT_TRUE(fs::exists(GLIMTOK_WINDOWS_REPLAY))
      << GLIMTOK_WINDOWS_REPLAY << " is missing: scripts/build-windows builds it";
  const ScratchFolder folder{"glimtok-wine"};
  const fs::path keys = folder.path() / "scripts" / kScriptName;
  fs::create_directories(keys.parent_path());
  std::ofstream(keys) << "1adix\n";

  const fs::path linux_out = folder.path() / "linux";
  const fs::path windows_out = folder.path() / "windows";
  std::vector<std::string> linux_argv = {GLIMTOK_REPLAY_BINARY};
  for (std::string& arg : with_places(GetParam().args, linux_out, keys)) linux_argv.push_back(arg);
  std::vector<std::string> windows_argv = {GLIMTOK_WINE, GLIMTOK_WINDOWS_REPLAY};
  for (std::string& arg : with_places(GetParam().args, windows_out, keys)) {
    windows_argv.push_back(arg);
  }
  const Finished linux_run = testing::RunCommand({linux_argv, {}, GetParam().standard_input});
  const Finished windows_run =
      testing::RunCommand({windows_argv, kWine, GetParam().standard_input});

  EXPECT_EQ(linux_run.exit_code, GetParam().exit_code);
  EXPECT_EQ(windows_run.exit_code, GetParam().exit_code);
  EXPECT_EQ(windows_run.standard_output, linux_run.standard_output);
  EXPECT_EQ(windows_run.standard_error, linux_run.standard_error);

  const std::map<std::string, std::string> linux_files = files_under(linux_out);
  const std::map<std::string, std::string> windows_files = files_under(windows_out);
  std::vector<std::string> linux_names, windows_names;
  for (const auto& [name, bytes] : linux_files) linux_names.push_back(name);
  for (const auto& [name, bytes] : windows_files) windows_names.push_back(name);
  EXPECT_EQ(windows_names, linux_names);
  for (const auto& [name, bytes] : linux_files) {
    const auto windows_file = windows_files.find(name);
    if (windows_file == windows_files.end()) continue;
    EXPECT_TRUE(windows_file->second == bytes)
        << name << ": " << windows_file->second.size() << " bytes on Windows, " << bytes.size()
        << " on Linux";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, WindowsReplay,
    ::testing::Values(
        // The title, a match left, the credits, the poem, practice and the farewell.
        SameCase{"EveryScreen", {"--out", "OUT", "1x2px3aqxx"}, 0},
        SameCase{"AMatchToItsEnd", {"--out", "OUT", "1adi{Enter}x"}, 0},
        SameCase{"ThePoemUntilTheScriptRunsOut", {"--out", "OUT", "2p"}, 3},
        SameCase{"CtrlBreakInAMatch", {"--out", "OUT", "1a{CtrlBreak}"}, 255},
        SameCase{"ARefusedFont", {"--refuse-font", "Triplex", "--out", "OUT", "x"}, 1},
        SameCase{"AMalformedScript", {"--out", "OUT", "abc{Foo}"}, 2},
        SameCase{"TheUsage", {"--help"}, 0},
        SameCase{"AFolderNamedInJapanese", {"--out", "OUT/runs/日本", "1adix"}, 0},
        SameCase{"AScriptFileNamedOutsideAscii", {"--out", "OUT", "@KEYS"}, 0},
        SameCase{"AScriptFromStandardInput", {"--out", "OUT", "-"}, 0, "1adix\n"}),
    [](const auto& info) { return info.param.name; });

// The folder is the one named: its name reached the file calls as the person typed it.
TEST(WindowsReplayFolder, IsTheOneNamedOutsideAscii) {
  ASSERT_TRUE(fs::exists(GLIMTOK_WINDOWS_REPLAY));
  const ScratchFolder folder{"glimtok-wine"};
  const fs::path named = folder.path() / "runs" / "日本";
  const Finished run = testing::RunCommand(
      {{GLIMTOK_WINE, GLIMTOK_WINDOWS_REPLAY, "--out", named.string(), "1adix"}, kWine});
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_TRUE(fs::exists(named / "final.png"));
  std::vector<std::string> runs;
  for (const auto& entry : fs::directory_iterator(folder.path() / "runs")) {
    runs.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(runs, std::vector<std::string>{"日本"});
}

}  // namespace
}  // namespace glimtok
