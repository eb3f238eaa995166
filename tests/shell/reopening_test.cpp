// Graphics that open at start-up but fail to open again behind the poem.

#include <gtest/gtest.h>

#include <string>

#include "title_screen.h"

namespace glimtok::shelltest {
namespace {

constexpr std::string_view kNotInitialized =
    "BGI Error: Graphics not initialized (use InitGraph)\n";

replay::ReplayResult RunWithOpenings(std::string_view script, std::uint32_t openings) {
  replay::ReplayOptions options;
  options.no_graphics_after = openings;
  return RunScript(script, options);
}

TEST(ReopeningTest, FailingBehindThePoemIsReportedByTheClearviewportAfterIt) {
  const replay::ReplayResult poem = RunScript("2p");
  ASSERT_TRUE(poem.script_ended);
  const replay::ReplayResult result = RunWithOpenings("2pxx", 1);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_FALSE(result.script_ended);
  EXPECT_EQ(result.standard_error, kNotInitialized);
  // The poem's lines are all that reached standard output.
  EXPECT_EQ(result.standard_output, poem.standard_output);
  EXPECT_TRUE(result.speaker.empty());
  // The poem stays on the text screen; the report's line end on the last row scrolls it.
  const machine::VideoMemory& screen = result.final_screen.video;
  ASSERT_EQ(screen.mode, machine::VideoMode::Text80x25);
  for (int row = 0; row < 23; ++row) {
    EXPECT_EQ(TextRow(screen, row), TextRow(poem.final_screen.video, row + 1)) << "row " << row;
  }
  EXPECT_EQ(TextRow(screen, 23), "BGI Error: Graphics not initialized (use InitGraph)");
  EXPECT_EQ(TextRow(screen, 24), "");
}

TEST(ReopeningTest, OpeningsUpToTheCountSucceed) {
  // Two openings allowed: the one behind the poem succeeds and the title comes back.
  const replay::ReplayResult result = RunWithOpenings("2px", 2);
  EXPECT_TRUE(result.script_ended);
  EXPECT_EQ(result.standard_error, testing::kScriptEndedLine);
  EXPECT_TRUE(SameScreen(result.final_screen.video, ReferenceTitle()));
}

TEST(ReopeningTest, NoOpeningAllowedFailsAtStartUp) {
  const replay::ReplayResult result = RunWithOpenings("x", 0);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.standard_error, kNotInitialized);
  EXPECT_EQ(result.standard_output, "");
  EXPECT_TRUE(result.snapshots.empty());
}

}  // namespace
}  // namespace glimtok::shelltest
