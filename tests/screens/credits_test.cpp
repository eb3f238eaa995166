// The credits screen as a user meets it: its texts, the keys it ignores, the way back.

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

// The credits screen drawn line by line with outtextxy on freshly opened graphics.
VideoMemory Drawing(const std::vector<DrawnText>& texts) {
  ReferenceDrawing drawing;
  for (const DrawnText& text : texts) drawing.text(text);
  return drawing.picture();
}

// The heading at the current position after clearviewport, five lines of thanks 15 rows
// apart, the prompt at the foot.
std::vector<DrawnText> ExpectedCreditsTexts() {
  return {
      {graphics::TriplexFont, 1, 1, 0, 0, "       Special Thanks To:"},
      {graphics::SmallFont, 4, 3, 30, 30, "   the playtesters, the proofreaders,"},
      {graphics::SmallFont, 4, 3, 30, 45, "   everyone who lost at Nim, the cat,"},
      {graphics::SmallFont, 4, 3, 30, 60, "   the night shift, the school library,"},
      {graphics::SmallFont, 4, 3, 30, 75, "   the computer club, the lunch crowd,"},
      {graphics::SmallFont, 4, 3, 30, 90, "   and you, still reading this screen!"},
      {graphics::SmallFont, 4, 2, 1, 180, "Press <P> for the Poem or <X> to go Back"},
  };
}

const VideoMemory& CreditsScreen() {
  static const VideoMemory screen = RunScript("2").final_screen.video;
  return screen;
}

TEST(CreditsScreen, DrawsEveryTextInItsFontColourAndPlace) {
  const auto result = RunScript("2");
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(result.final_screen.video.mode, machine::VideoMode::Graphics320);
  EXPECT_TRUE(SameScreen(result.final_screen.video, Drawing(ExpectedCreditsTexts())));
}

// Where each line's pixels may lie, whatever the glyphs look like.
struct Band {
  int colour;
  int x_min;
  int y_min;
  int y_max;
};

TEST(CreditsScreen, EachLineShowsInItsOwnColourAndRows) {
  const std::vector<Band> bands = {
      {1, 0, 0, 24},    // heading, Triplex at size 1 from the top-left corner
      {3, 30, 30, 44},  // the five lines of thanks, 15 rows apart
      {3, 30, 45, 59},  {3, 30, 60, 74},  {3, 30, 75, 89},
      {3, 30, 90, 104}, {2, 1, 180, 199},  // the prompt
  };
  const VideoMemory& screen = CreditsScreen();
  std::vector<int> pixels_in_band(bands.size(), 0);
  for (int y = 0; y < machine::kGraphicsHeight; ++y) {
    for (int x = 0; x < machine::kGraphicsWidth; ++x) {
      const int colour = screen.pixel(x, y);
      if (colour == 0) continue;
      bool placed = false;
      for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band& band = bands[i];
        if (band.colour == colour && x >= band.x_min && y >= band.y_min && y <= band.y_max) {
          ++pixels_in_band[i];
          placed = true;
        }
      }
      EXPECT_TRUE(placed) << "colour " << colour << " at (" << x << ", " << y << ")";
    }
  }
  for (std::size_t i = 0; i < bands.size(); ++i) {
    EXPECT_GT(pixels_in_band[i], 0) << "nothing drawn in band " << i;
  }
}

TEST(CreditsScreen, OtherKeysLeaveItUnchangedAndSilent) {
  // Ctrl+P and Ctrl+X are characters 16 and 24; Alt+P and Alt+X have the scan
  // codes 25 and 45; F1, Up, Left and Right have scan codes ';', 'H', 'K', 'M'.
  const auto result = RunScript(
      "2a1 23q{Enter}{Esc}{Space}{Tab}{Backspace}{Ctrl+P}{Ctrl+X}"
      "{Alt+P}{Alt+X}{F1}{Up}{Left}{Right}{Home}{PgDn}");
  ASSERT_TRUE(result.script_ended);
  ASSERT_GE(result.snapshots.size(), 2u);
  const VideoMemory& credits = CreditsScreen();
  // Snapshot 0 is the title menu reading the 2; every later read sees the credits.
  for (std::size_t i = 1; i < result.snapshots.size(); ++i) {
    EXPECT_TRUE(SameScreen(result.snapshots[i].video, credits)) << "key read " << i;
  }
  EXPECT_TRUE(SameScreen(result.final_screen.video, credits));
  EXPECT_TRUE(result.speaker.empty());
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(result.standard_error, kScriptEndedLine);
}

struct WayBack {
  std::string_view script;
  int first_line_colour;
};

void PrintTo(const WayBack& way, std::ostream* os) {
  *os << way.script;
}

class CreditsWayBack : public ::testing::TestWithParam<WayBack> {};

TEST_P(CreditsWayBack, DrawsTheTitleWithItsFirstLineInTheColourLeftCurrent) {
  const auto result = RunScript(GetParam().script);
  // The key that left is not taken again by the title menu: it waits for a fresh one.
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(result.final_screen.video.mode, machine::VideoMode::Graphics320);
  EXPECT_TRUE(
      SameScreen(result.final_screen.video, TitleWithFirstLine(GetParam().first_line_colour)));
  EXPECT_TRUE(result.speaker.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, CreditsWayBack,
                         ::testing::Values(WayBack{"2x", 2}, WayBack{"2X", 2},
                                           WayBack{"2{Alt+1}", 2},  // scan code 120, 'x'
                                           WayBack{"2Px", 3}, WayBack{"2PX", 3},
                                           WayBack{"2p{Down}aX", 3}));

class CreditsPoemKey : public ::testing::TestWithParam<std::string_view> {};

TEST_P(CreditsPoemKey, OpensThePoemOnTheTextScreen) {
  const auto result = RunScript(GetParam());
  ASSERT_TRUE(result.script_ended);
  const VideoMemory& screen = result.final_screen.video;
  ASSERT_EQ(screen.mode, machine::VideoMode::Text80x25);
  EXPECT_EQ(TextRow(screen, 1), "                           -wynd-");
  EXPECT_EQ(TextRow(screen, 23), "Press \"X\" to return....");
}

INSTANTIATE_TEST_SUITE_P(Keys, CreditsPoemKey,
                         ::testing::Values("2p", "2P",
                                           "2{Down}",      // 0, then scan code 80, 'P'
                                           "2{Alt+F9}"));  // 0, then scan code 112, 'p'

struct AfterCredits {
  std::string_view script;
  bool ends_with_farewell;  // otherwise the credits screen is up again
};

void PrintTo(const AfterCredits& after, std::ostream* os) {
  *os << after.script;
}

class TitleAfterCredits : public ::testing::TestWithParam<AfterCredits> {};

TEST_P(TitleAfterCredits, AnswersItsKeysAsBefore) {
  const auto result = RunScript(GetParam().script);
  if (GetParam().ends_with_farewell) {
    EXPECT_FALSE(result.script_ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.standard_output.ends_with(testing::kFarewellOutput))
        << result.standard_output;
  } else {
    ASSERT_TRUE(result.script_ended);
    EXPECT_TRUE(SameScreen(result.final_screen.video, CreditsScreen()));
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleAfterCredits,
                         ::testing::Values(AfterCredits{"2X2", false}, AfterCredits{"2PX2", false},
                                           AfterCredits{"2xx", true}, AfterCredits{"2PxX", true}));

}  // namespace
}  // namespace glimtok::screens_test
