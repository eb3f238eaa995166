// Ctrl+Break at the title menu and during the farewell.

#include <gtest/gtest.h>

#include "title_screen.h"

namespace glimtok::shelltest {
namespace {

TEST(CtrlBreakTest, AtTheTitleMenuEndsWith255AndLeavesTheScreen) {
  const replay::ReplayResult result = RunScript("{CtrlBreak}");
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.standard_error, "^C\n");
  EXPECT_EQ(result.standard_output, "");
  // It acts at the first key read, before the read completes.
  EXPECT_TRUE(result.snapshots.empty());
  const machine::VideoMemory& screen = result.final_screen.video;
  ASSERT_EQ(screen.mode, machine::VideoMode::Graphics320);
  EXPECT_TRUE(SameScreen(screen, ReferenceTitle()));
}

TEST(CtrlBreakTest, PressedAsTheMenuReadsAKeyActsAtTheNextRead) {
  // Ctrl+Break comes once "a" has been read, so it ends the program at the read after it.
  const replay::ReplayResult result = RunScript("a{CtrlBreak}x");
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.standard_error, "^C\n");
  EXPECT_EQ(result.standard_output, "");
  ASSERT_EQ(result.snapshots.size(), 1u);
  EXPECT_TRUE(SameScreen(result.final_screen.video, ReferenceTitle()));
}

TEST(CtrlBreakTest, PressedAsXIsReadActsAtTheFarewellsFirstWrite) {
  // The farewell closes graphics and clears the text screen, then its first line meets
  // the Ctrl+Break: nothing of the farewell reaches standard output.
  const replay::ReplayResult result = RunScript("x{CtrlBreak}");
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(result.standard_error, "^C\n");
  const machine::VideoMemory& screen = result.final_screen.video;
  ASSERT_EQ(screen.mode, machine::VideoMode::Text80x25);
  EXPECT_EQ(TextRow(screen, 0), "^C");
  for (int row = 1; row < machine::kTextRows; ++row) {
    EXPECT_EQ(TextRow(screen, row), "") << "row " << row;
  }
}

}  // namespace
}  // namespace glimtok::shelltest
