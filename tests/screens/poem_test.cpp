// The poem on the text screen: its rows and colours, its one key, and what
// reaches standard output.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "screen_checks.h"
#include "support/farewell.h"

namespace glimtok::screens_test {
namespace {

using machine::VideoMemory;

// The low four bits of a text attribute hold the foreground colour and the next three the
// background, so 0x0C is colour 12 on black. Comparing the whole byte therefore checks the black
// background as well.
constexpr std::uint8_t kLightRed = 0x0C;
constexpr std::uint8_t kLightGreen = 0x0A;

struct PoemRow {
  std::string text;
  std::uint8_t attribute;  // of the characters written on the row
};

// A blank row, the title, two blank rows, sixteen lines and the attribution in light red;
// two blank rows, the prompt and the cursor's row in light green.
std::vector<PoemRow> ExpectedRows() {
  // The list must come to 25 rows to match the screen: 4 here, 16 lines of verse, the attribution
  // and 4 in light green. An index in it is the zero-based screen row, so the title at index 1 is
  // on row 2.
  std::vector<PoemRow> rows = {{"", kLightRed},
                               {"                           -wynd-", kLightRed},
                               {"", kLightRed},
                               {"", kLightRed}};
  for (const char* line : {
           "I never saw the wind, but I have seen it pass:",
           "a shiver running silver through the summer grass,",
           "a kite that tugs the string inside a small boy's hand,",
           "a dune that walks by night across the sleeping sand.",
           "It has no house to keep, no name, no door to close;",
           "it takes the smoke from every chimney as it goes,",
           "it turns the weather vane to face the coming rain,",
           "and rattles at the window to be let in again.",
           "It pushed the first brave sails beyond the harbour wall,",
           "and scattered seeds of oak where no oak stood at all;",
           "it blew the dust of kingdoms down the roads of time,",
           "and hummed along the rigging like a sailor's rhyme.",
           "So when you hear it whisper at the edges of the day,",
           "don't bar the door against it, and don't turn away:",
           "it only wants to tell you what it tells the hills and sea:",
           "that all things move, and in their moving, all are free.",
       }) {
    rows.push_back({line, kLightRed});
  }
  // The 42 spaces and 11 characters fill 53 columns at index 20. The spaces are expected to be
  // written characters, so their attribute is checked too.
  rows.push_back({std::string(42, ' ') + "---old glim", kLightRed});
  rows.push_back({"", kLightGreen});
  rows.push_back({"", kLightGreen});
  rows.push_back({"Press \"X\" to return....", kLightGreen});
  rows.push_back({"", kLightGreen});  // row 25, where the cursor ends
  return rows;
}

// Joining the 25 rows with a newline after each gives one newline too many. Dropping it leaves 24,
// so the output ends with the newline after the prompt.
std::string ExpectedPoemOutput() {
  std::string output;
  for (const PoemRow& row : ExpectedRows()) output += row.text + "\n";
  return output.substr(0, output.size() - 1);  // nothing is written on row 25
}

TEST(PoemScreen, ShowsEveryRowInItsColourOnBlackWithTheCursorOnRow25) {
  const auto result = RunScript("2P");
  ASSERT_TRUE(result.script_ended);
  const VideoMemory& screen = result.final_screen.video;
  ASSERT_EQ(screen.mode, machine::VideoMode::Text80x25);
  const auto rows = ExpectedRows();
  // This has to stop the test on a mismatch, because the loop below indexes rows by screen row and
  // would read past the end of a shorter list.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(machine::kTextRows));
  for (int row = 0; row < machine::kTextRows; ++row) {
    const PoemRow& expected = rows[row];
    EXPECT_EQ(TextRow(screen, row), expected.text) << "row " << row + 1;
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const auto& cell = screen.cell(row, column);
      if (column < static_cast<int>(expected.text.size())) {
        EXPECT_EQ(cell.attribute, expected.attribute) << "row " << row + 1 << " col " << column + 1;
      } else {
        // Past the end of the text only the three background bits count. The foreground of a cell
        // without a character cannot be seen, so its value is left open, and that holds for whole
        // blank rows too.
        EXPECT_EQ(cell.attribute & 0x70, 0) << "row " << row + 1 << " col " << column + 1;
      }
    }
  }
  // The cursor counts from 0, so row 24 is the 25th and last row.
  EXPECT_EQ(screen.cursor.row, 24);
  EXPECT_EQ(screen.cursor.column, 0);
}

TEST(PoemScreen, KeysOtherThanXLeaveItUnchangedAndSilent) {
  // This run stops at the untouched poem and serves as the reference for both the screen and the
  // output below.
  const auto poem = RunScript("2P");
  // Down is 0 then scan code 80 ('P'); Alt+F9 is 0 then 112 ('p').
  const auto result = RunScript("2PpP{Down}{Alt+F9}a1 2{Enter}{Esc}{Ctrl+X}{Alt+X}");
  ASSERT_TRUE(result.script_ended);
  // With fewer than three snapshots the loop would compare nothing and still pass.
  ASSERT_GE(result.snapshots.size(), 3u);
  // Snapshots 0 and 1 are the title and the credits reading 2 and P.
  for (std::size_t i = 2; i < result.snapshots.size(); ++i) {
    EXPECT_TRUE(SameScreen(result.snapshots[i].video, poem.final_screen.video)) << "key read " << i;
  }
  EXPECT_TRUE(SameScreen(result.final_screen.video, poem.final_screen.video));
  EXPECT_TRUE(result.speaker.empty());
  // Equal output shows that the poem was written once: drawing it again after a P would add a
  // second copy even if the screen looked the same.
  EXPECT_EQ(result.standard_output, poem.standard_output);
  EXPECT_EQ(result.standard_error, kScriptEndedLine);
}

struct Output {
  std::string_view script;
  std::string standard_output;
  bool script_ended;
  int exit_code;  // when the program ended by itself
};

// GoogleTest finds this by argument type and prints just the script for a failing case, not the
// whole expected poem.
void PrintTo(const Output& output, std::ostream* os) {
  *os << output.script;
}

class PoemOutput : public ::testing::TestWithParam<Output> {};

TEST_P(PoemOutput, ReachesStandardOutputLineByLine) {
  const auto result = RunScript(GetParam().script);
  EXPECT_EQ(result.standard_output, GetParam().standard_output);
  EXPECT_EQ(result.standard_error, GetParam().script_ended ? kScriptEndedLine : std::string_view());
  // The exit code means something only when the program ended by itself, so a wrong kind of ending
  // stops the test before it is read.
  ASSERT_EQ(result.script_ended, GetParam().script_ended);
  if (!GetParam().script_ended) {
    EXPECT_EQ(result.exit_code, GetParam().exit_code);
  }
}

// X leaves the poem for the title, adding nothing to the output. There a further x ends the
// program with the farewell, while 2 and p open the poem again, so 2PX2px expects its text twice.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PoemOutput,
    ::testing::Values(Output{"2", "", true, 0}, Output{"2P", ExpectedPoemOutput(), true, 0},
                      Output{"2PX", ExpectedPoemOutput(), true, 0},
                      Output{"2PXx", ExpectedPoemOutput() + testing::kFarewellOutput, false, 0},
                      Output{"2PX2px", ExpectedPoemOutput() + ExpectedPoemOutput(), true, 0}));

}  // namespace
}  // namespace glimtok::screens_test
