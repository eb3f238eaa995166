// The title screen at start-up, the keys of the title menu and the farewell,
// seen through the replay host.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/farewell.h"
#include "title_screen.h"

namespace glimtok::shelltest {
namespace {

using machine::VideoMode;

using testing::kFarewellOutput;
using testing::kFarewellRows;

// The program is run once for the whole suite, and the tests share its result, so they must leave
// it unchanged. The script's "x" ends the run, but the first snapshot was taken before that key
// acted and still shows the title.
class TitleScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    result_ = new replay::ReplayResult(RunScript("x"));
    // title() takes the first snapshot, which must exist.
    ASSERT_FALSE(result_->snapshots.empty());
  }
  static void TearDownTestSuite() {
    delete result_;
    // Clears the shared pointer so that it does not keep pointing at the freed result; a repeated
    // run sets it again.
    result_ = nullptr;
  }
  const machine::VideoMemory& title() const { return result_->snapshots.front().video; }

  static replay::ReplayResult* result_;
};

replay::ReplayResult* TitleScreenTest::result_ = nullptr;

// A clock still at zero means that the title is complete without any delay before the first key.
TEST_F(TitleScreenTest, IsOnTheScreenAtTheFirstKeyRead) {
  const replay::Snapshot& first = result_->snapshots.front();
  EXPECT_EQ(first.kind, replay::SnapshotKind::Key);
  EXPECT_EQ(first.virtual_ms, 0u);
  EXPECT_EQ(first.video.mode, VideoMode::Graphics320);
}

TEST_F(TitleScreenTest, IsTheSevenLinesOfItsTableAndNothingElse) {
  EXPECT_TRUE(SameScreen(title(), ReferenceTitle()));
}

// Where the comparison with the reference says just that the screens differ, this test tells which
// line is wrong and at which pixel. Each line owns the rows from y up to, but not including,
// band_end.
TEST_F(TitleScreenTest, EachLineLiesInItsOwnRowsInItsOwnColour) {
  for (int y = 0; y < kTitleLines.front().y; ++y) {
    for (int x = 0; x < machine::kGraphicsWidth; ++x) {
      ASSERT_EQ(title().pixel(x, y), 0) << "(" << x << ", " << y << ") above the title";
    }
  }
  for (const TitleLine& line : kTitleLines) {
    SCOPED_TRACE(std::string(line.text));
    int lit = 0;
    int leftmost = machine::kGraphicsWidth;
    for (int y = line.y; y < line.band_end; ++y) {
      for (int x = 0; x < machine::kGraphicsWidth; ++x) {
        const int colour = title().pixel(x, y);
        if (colour == 0) continue;
        ++lit;
        leftmost = std::min(leftmost, x);
        ASSERT_EQ(colour, line.shown_colour) << "at (" << x << ", " << y << ")";
      }
    }
    // Needed beside the check on leftmost: in an empty band leftmost would stay at the screen's
    // width and pass.
    EXPECT_GT(lit, 0);
    EXPECT_GE(leftmost, line.x);
  }
}

// Looks at one capital letter per line, in the columns between the width of the text before it and
// the width of the letter itself. If before_cap is "<x> ", the letter is the one at index 4, and
// the search starts four characters' advance to the right of line.x.
TEST_F(TitleScreenTest, CapitalsReachFromTheirTopRowToTheBaseline) {
  for (const TitleLine& line : kTitleLines) {
    SCOPED_TRACE(std::string(line.text));
    const std::string_view capital = line.text.substr(line.before_cap.size(), 1);
    ASSERT_TRUE(capital[0] >= 'A' && capital[0] <= 'Z');
    const int left = line.x + TextWidth(line, line.before_cap);
    const int right = left + TextWidth(line, capital);
    // Both start outside the range they search for, so a cell without a lit pixel leaves band_end
    // and -1 and does not pass for a letter.
    int top = line.band_end;
    int bottom = -1;
    for (int y = line.y; y < line.band_end; ++y) {
      for (int x = left; x < right; ++x) {
        if (title().pixel(x, y) == 0) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(top, line.cap_top);
    EXPECT_EQ(bottom, line.baseline);
  }
}

class LeavingKeyTest : public ::testing::TestWithParam<std::string_view> {};

// Checks the farewell twice, as text on standard output and as cells on the screen, since either
// could be right without the other. The first snapshot must still be the title, which shows that
// the key acted at the menu.
TEST_P(LeavingKeyTest, SaysFarewellOnTheTextScreenAndEndsWithZero) {
  const replay::ReplayResult result = RunScript(GetParam());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.standard_output, kFarewellOutput);
  EXPECT_EQ(result.standard_error, "");
  EXPECT_TRUE(result.speaker.empty());
  ASSERT_FALSE(result.snapshots.empty());
  EXPECT_TRUE(SameScreen(result.snapshots.front().video, ReferenceTitle()));

  const machine::VideoMemory& screen = result.final_screen.video;
  ASSERT_EQ(screen.mode, VideoMode::Text80x25);
  for (int row = 0; row < machine::kTextRows; ++row) {
    const std::string_view text = row < 3 ? kFarewellRows[row].text : "";
    EXPECT_EQ(TextRow(screen, row), text) << "row " << row;
    for (int column = 0; column < machine::kTextColumns; ++column) {
      // The line's attribute must stop with its last character: for a text of 29 characters,
      // columns 0 to 28 carry it and the rest of the row has 0x07. The rows below the third have
      // 0x07 throughout.
      const bool written = row < 3 && column < static_cast<int>(text.size());
      EXPECT_EQ(screen.cell(row, column).attribute, written ? kFarewellRows[row].attribute : 0x07)
          << "row " << row << ", column " << column;
    }
  }
}

// Alt+1 reaches the menu as 0 and then 120, the letter x; Shift+F5 as 0 and 88, X.
INSTANTIATE_TEST_SUITE_P(Keys, LeavingKeyTest,
                         ::testing::Values("x", "X", "{Alt+1}", "{Shift+F5}"));

class IgnoredKeyTest : public ::testing::TestWithParam<std::string_view> {};

// The added "x" proves that the menu is still reading keys after the ignored ones, and it lets the
// run end normally with the farewell.
TEST_P(IgnoredKeyTest, ChangesNothingAndSoundsNothing) {
  const replay::ReplayResult result = RunScript(std::string(GetParam()) + "x");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.standard_output, kFarewellOutput);
  EXPECT_TRUE(result.speaker.empty());
  // One read is for the ignored key and one for "x". The count is a lower limit because a case may
  // hold several keys, and F1 arrives as two values.
  ASSERT_GE(result.snapshots.size(), 2u);
  for (const replay::Snapshot& snapshot : result.snapshots) {
    // A wait would be recorded as another kind of snapshot, so this also shows that no ignored key
    // causes a delay.
    EXPECT_EQ(snapshot.kind, replay::SnapshotKind::Key);
    EXPECT_TRUE(SameScreen(snapshot.video, result.snapshots.front().video));
  }
}

// F1 reaches the menu as 0 and then 59, a semicolon.
INSTANTIATE_TEST_SUITE_P(Keys, IgnoredKeyTest,
                         ::testing::Values("a", "q", "4", "0", "{Enter}", "{Space}", "{Esc}",
                                           "{F1}", "{Up}", "{Ctrl+C}", "{Tab}", "a4{Enter}{F1}"));

}  // namespace
}  // namespace glimtok::shelltest
