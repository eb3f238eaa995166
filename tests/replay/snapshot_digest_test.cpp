// Every file the record writes, for scripts through every screen, against a
// list of digests made by a build known to draw right: a drawing routine made
// faster must leave each snapshot byte for byte as it was. When the record's
// own format changes on purpose, the list is made again from a build whose
// pictures were checked against the one before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::replay {
namespace {

namespace fs = std::filesystem;

// 64-bit FNV-1a: any change confined to one byte changes it.
std::string digest(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001b3u;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

struct ScriptCase {
  std::string name;
  std::vector<std::string> args;
};

void PrintTo(const ScriptCase& script, std::ostream* out) {
  *out << script.name;
}

// The run's exit status and streams, then a line for every file of its record.
std::vector<std::string> digest_lines(const ScriptCase& script) {
  const glimtok::testing::ScratchFolder folder{"glimtok-snapshot-digests"};
  const fs::path record = folder.path() / script.name;
  std::vector<std::string> argv = {GLIMTOK_REPLAY_BINARY, "--out", record.string()};
  argv.insert(argv.end(), script.args.begin(), script.args.end());
  const glimtok::testing::Finished run = glimtok::testing::RunCommand({argv});
  std::vector<std::string> lines = {
      script.name + " exit " + std::to_string(run.exit_code),
      script.name + " stdout " + digest(run.standard_output),
      script.name + " stderr " + digest(run.standard_error),
  };
  std::vector<std::string> files;
  if (fs::is_directory(record)) {
    for (const auto& entry : fs::directory_iterator(record)) {
      files.push_back(entry.path().filename().string());
    }
  }
  std::ranges::sort(files);
  for (const std::string& file : files) {
    lines.push_back(script.name + ' ' + file + ' ' +
                    digest(glimtok::testing::ReadFile(record / file)));
  }
  return lines;
}

std::vector<std::string> listed_lines(const std::string& name) {
  std::vector<std::string> lines;
  for (const std::string& line :
       glimtok::testing::LinesOf(glimtok::testing::ReadFile(GLIMTOK_SNAPSHOT_DIGESTS))) {
    if (line.starts_with(name + ' ')) lines.push_back(line);
  }
  return lines;
}

class SnapshotDigests : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(SnapshotDigests, AreThoseOfTheListedBuild) {
  const std::vector<std::string> listed = listed_lines(GetParam().name);
  ASSERT_FALSE(listed.empty()) << "no digests listed for " << GetParam().name;
  EXPECT_EQ(digest_lines(GetParam()), listed);
}

// Keys drawn at random once: rows shaded over letters and over each other, the
// board cleared, keys that do nothing.
constexpr const char* kMixedPractice =
    "3DzEceQFHEiO NGGEMFEeGGANHCDNKQEFbbQzqIeHqOEGA JiqICbcIzDdNFGLCBN aLFMIMbqqFHFJ dGzQcNAHGBKLq"
    "Q MDaEzabGcOdNFqNHOJOHHBANNqcIOEqbbAiOLqLCHMGcDeEDqiJbeiOCE  GFbCObKx";

// Practice, matches won and left, the computer at either seat, the credits, the
// poem's text screen, and each way out.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SnapshotDigests,
    ::testing::Values(
        ScriptCase{"Title", {""}}, ScriptCase{"Farewell", {"x"}},
        ScriptCase{"PracticeWithQ", {"3AIDKqBJPaiqqCEMIIzx"}},
        ScriptCase{"PracticeMixed", {kMixedPractice}}, ScriptCase{"MatchToTheEnd", {"1KFBIDAx"}},
        ScriptCase{"MatchWithTakenLetters", {"1IiDKdAaBx"}}, ScriptCase{"MatchLeft", {"1IDx2x"}},
        ScriptCase{"PerfectComputer", {"--opponent", "two:perfect", "1ADIx"}},
        ScriptCase{"CasualComputer", {"--opponent", "one:casual", "--seed", "7", "1DIAKBFNx"}},
        ScriptCase{"CreditsPoemFarewell", {"2pxx"}}, ScriptCase{"CreditsLeft", {"2X3Ix"}},
        ScriptCase{"CtrlBreakAtTitle", {"{CtrlBreak}"}},
        ScriptCase{"CtrlBreakInPractice", {"3AI{CtrlBreak}"}},
        ScriptCase{"CtrlBreakInMatch", {"1I{CtrlBreak}"}},
        ScriptCase{"RefusedTriplex", {"--refuse-font", "Triplex", "x"}},
        ScriptCase{"RefusedGothic", {"--refuse-font", "Gothic", "3Ix"}},
        ScriptCase{"RefusedSmall", {"--refuse-font", "Small", "x"}},
        ScriptCase{"RefusedSansSerif", {"--refuse-font", "SansSerif", "x"}},
        ScriptCase{"RefusedDriver", {"--refuse-driver", "CGA", "x"}},
        ScriptCase{"RefusedOtherDriver", {"--refuse-driver", "EGA-VGA", "3Ix"}},
        ScriptCase{"NoGraphics", {"--no-graphics", "x"}},
        ScriptCase{"NoGraphicsAfterPoem", {"--no-graphics-after", "1", "2px"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace glimtok::replay
