// The texts of the two screens fit where they are shown: a line that runs past the
// screen's edge is cut off in graphics, and wraps onto the next row on the text screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "graphics/graph.h"
#include "screens/credits.h"
#include "screens/poem.h"
#include "support/recording_host.h"
#include "support/reference_drawing.h"

namespace glimtok {
namespace {

using machine::kGraphicsHeight;
using machine::kGraphicsWidth;

struct ShownText {
  int font;
  int size;
  int x;
  int y;
  std::string_view text;
};

// Where a text ends does not depend on where it starts, so the text drawn near the
// top left shows how far it reaches from its real place, even past the screen's edge.
TEST(CreditsTexts, EveryLineEndsInsideTheScreen) {
  std::vector<ShownText> lines = {{graphics::TriplexFont, 1, 0, 0, kCreditsHeading}};
  for (const CreditsLine& thanks : kThanks) {
    lines.push_back({graphics::SmallFont, 4, thanks.x, thanks.y, thanks.text});
  }
  lines.push_back(
      {graphics::SmallFont, 4, kCreditsPrompt.x, kCreditsPrompt.y, kCreditsPrompt.text});
  constexpr int kDrawnAt = 20;
  for (const ShownText& line : lines) {
    testing::ReferenceDrawing drawing;
    ASSERT_TRUE(drawing.ready());
    drawing.text({line.font, line.size, 3, 0, kDrawnAt, line.text});
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < kGraphicsHeight; ++y) {
      for (int x = 0; x < kGraphicsWidth; ++x) {
        if (drawing.picture().pixel(x, y) == 0) continue;
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
    ASSERT_GT(right, 0) << line.text;
    EXPECT_LT(line.x + right, kGraphicsWidth) << "runs off the right edge: " << line.text;
    EXPECT_LT(line.y + bottom - kDrawnAt, kGraphicsHeight) << "runs off the foot: " << line.text;
  }
}

TEST(PoemTexts, EveryLineTakesOneRowOfTheTextScreen) {
  std::vector<std::string_view> lines = {kPoemTitle};
  lines.insert(lines.end(), kPoemLines.begin(), kPoemLines.end());
  lines.push_back(kPoemAttribution);
  lines.push_back(kPoemPrompt);
  for (std::string_view line : lines) {
    testing::RecordingHost host;
    console::Console console(host.machine);
    console.write(line);
    console.write_line();
    EXPECT_EQ(host.machine.video.cursor.row, 1) << "wraps: " << line;
    EXPECT_EQ(host.machine.video.cursor.column, 0) << line;
  }
}

}  // namespace
}  // namespace glimtok
