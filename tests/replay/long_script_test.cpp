// The longest script the replay tool takes, as a process: read and kept
// compactly, it runs in seconds within about twice its size of memory.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/keys/key_script_file.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace glimtok::replay {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr std::size_t kLimit = host::kMaxKeyScriptBytes;
// Twice the script, and room for the program itself.
constexpr std::size_t kAddressSpace = 2 * kLimit + (std::size_t{16} << 20);

struct LongScript {
  std::string name;
  std::string piece;  // repeated to the limit
};

void PrintTo(const LongScript& script, std::ostream* out) {
  *out << script.name;
}

class ScriptOfTheLimitsSize : public ::testing::TestWithParam<LongScript> {};

TEST_P(ScriptOfTheLimitsSize, ReplaysInSecondsWithinTwiceItsSize) {
  const glimtok::testing::ScratchFolder folder{"glimtok-long-script"};
  fs::create_directories(folder.path());
  const fs::path file = folder.path() / "long.keys";
  {
    const std::string& piece = GetParam().piece;
    std::string text;
    text.reserve(kLimit);
    while (text.size() + piece.size() <= kLimit) text += piece;
    std::ofstream(file, std::ios::binary) << text;
  }
  // The title menu passes over every one of these keys, so the run reads them all.
  const std::vector<std::string> argv = {"prlimit", "--as=" + std::to_string(kAddressSpace), "--",
                                         GLIMTOK_REPLAY_BINARY, "@" + file.string()};
  const auto started = std::chrono::steady_clock::now();
  const glimtok::testing::Finished run = glimtok::testing::RunCommand({argv}, seconds(60));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "glimtok-replay: key script ended\n");
  EXPECT_LT(took, seconds(15));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScriptOfTheLimitsSize,
                         ::testing::Values(LongScript{"OneCharacterAKey", "a"},
                                           LongScript{"RecordingLines", "{Wait 1}a\n"},
                                           LongScript{"NamedKeys", "{Up}{F7}"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace glimtok::replay
