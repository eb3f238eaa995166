// Ctrl+Break at the title menu and during the farewell.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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

// Ctrl+Break beside a key without a character, which the menu reads as 0 and then its
// scan code: the read of the scan code is a key read too, where Ctrl+Break acts, so the
// scan code never reaches the menu (Alt+1's is x, which would start the farewell).
struct ExtendedKeyCase {
  std::string name;
  std::string script;
  std::size_t reads;  // the key reads done before the end
};

void PrintTo(const ExtendedKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class CtrlBreakBesideAnExtendedKey : public ::testing::TestWithParam<ExtendedKeyCase> {};

TEST_P(CtrlBreakBesideAnExtendedKey, EndsAtTheNextReadWithTheTitleLeft) {
  const ExtendedKeyCase& c = GetParam();
  const replay::ReplayResult result = RunScript(c.script);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.standard_error, "^C\n");
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(result.snapshots.size(), c.reads);
  const machine::VideoMemory& screen = result.final_screen.video;
  ASSERT_EQ(screen.mode, machine::VideoMode::Graphics320);
  EXPECT_TRUE(SameScreen(screen, ReferenceTitle()));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CtrlBreakBesideAnExtendedKey,
    ::testing::Values(ExtendedKeyCase{"BeforeUp", "{CtrlBreak}{Up}", 0},
                      ExtendedKeyCase{"AfterUp", "{Up}{CtrlBreak}", 1},
                      ExtendedKeyCase{"AfterAlt1", "{Alt+1}{CtrlBreak}", 1},
                      ExtendedKeyCase{"AfterAlt1BeforeX", "{Alt+1}{CtrlBreak}x", 1},
                      ExtendedKeyCase{"AfterUpsScanCode", "{Up}a{CtrlBreak}", 3}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace glimtok::shelltest
