// What every screen of the program says, and how its words follow the game,
// seen through the replay host's snapshots.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/replay_run.h"
#include "words/said_text.h"

namespace glimtok::shelltest {
namespace {

using testing::RunScript;
using Lines = std::vector<std::string>;

// said_lines joins the texts of one row, so the letters come out as "A B C" and not as three
// lines.
Lines LinesOf(const replay::Snapshot& snapshot) {
  return words::said_lines(snapshot.said);
}

// The snapshots taken at key reads, in order.
std::vector<replay::Snapshot> KeyReads(const replay::ReplayResult& result) {
  // Delays leave snapshots too. With those dropped, the index counts keys: reads[i] is the screen
  // on which key i of the script, counted from 0, was read, before that key had any effect. The
  // reads are copies, so a caller may append to them.
  std::vector<replay::Snapshot> reads;
  for (const auto& snapshot : result.snapshots) {
    if (snapshot.kind == replay::SnapshotKind::Key) reads.push_back(snapshot);
  }
  return reads;
}

// Every way back to the menu is compared with this list, so a text left over from the screen
// before would show up as an extra line.
const Lines kTitle = {
    "Glim-Tok",
    "Version 2.0",
    "A Game of Nim for Two",
    "<x> Exit to DOS",
    "<1> Two Player Mode",
    "<2> Kwedits `n` Tanks",
    "<3> Dumb Mode (Practice)",
};

struct ScreenCase {
  const char* name;
  const char* script;  // the screen is the one at the key read where the script runs out
  Lines lines;

  friend void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }
};

class EveryScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(EveryScreen, SaysItsWordsInReadingOrder) {
  const replay::ReplayResult result = RunScript(GetParam().script);
  // Only a script that has run out leaves the final screen waiting at a key read, which is the
  // screen the case describes.
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(LinesOf(result.final_screen), GetParam().lines);
}

// A letter key shades its circle and those to its right in the row. In "1af", a takes A to C and f
// takes F to H, which leaves "D E" and gives the turn back to Player One. In "3bk", b leaves "A"
// and k leaves "I J"; q then brings all 15 letters back. From the poem, x goes to the title and
// not to the credits it was opened from.
INSTANTIATE_TEST_SUITE_P(
    Screens, EveryScreen,
    ::testing::Values(
        ScreenCase{"Title", "", kTitle},
        ScreenCase{"MatchStart",
                   "1",
                   {"Two Player Mode", "A B C", "Player One", "D E F G H", "I J K L M N O",
                    "Press <x> to Exit Two Player Mode"}},
        ScreenCase{"MatchAfterA",
                   "1a",
                   {"Two Player Mode", "Player Two", "D E F G H", "I J K L M N O",
                    "Press <x> to Exit Two Player Mode"}},
        ScreenCase{"MatchAfterAAndF",
                   "1af",
                   {"Two Player Mode", "Player One", "D E", "I J K L M N O",
                    "Press <x> to Exit Two Player Mode"}},
        ScreenCase{"MatchLeft", "1ax", kTitle},
        ScreenCase{"Practice",
                   "3",
                   {"Dumb Mode", "A B C", "D E F G H", "I J K L M N O",
                    "Press <x> to Exit Dumb Mode", "Press <q> to clear the screen"}},
        ScreenCase{"PracticeShaded",
                   "3bk",
                   {"Dumb Mode", "A", "D E F G H", "I J", "Press <x> to Exit Dumb Mode",
                    "Press <q> to clear the screen"}},
        ScreenCase{"PracticeCleared",
                   "3bkq",
                   {"Dumb Mode", "A B C", "D E F G H", "I J K L M N O",
                    "Press <x> to Exit Dumb Mode", "Press <q> to clear the screen"}},
        ScreenCase{"PracticeLeft", "3x", kTitle},
        ScreenCase{"Credits",
                   "2",
                   {"Special Thanks To:", "the playtesters, the proofreaders,",
                    "everyone who lost at Nim, the cat,", "the night shift, the school library,",
                    "the computer club, the lunch crowd,", "and you, still reading this screen!",
                    "Press <P> for the Poem or <X> to go Back"}},
        ScreenCase{"CreditsLeft", "2x", kTitle},
        ScreenCase{"Poem",
                   "2p",
                   {"-wynd-", "I never saw the wind, but I have seen it pass:",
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
                    "that all things move, and in their moving, all are free.", "---old glim",
                    "Press \"X\" to return...."}},
        ScreenCase{"BackFromThePoem", "2px", kTitle}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

TEST(ScreenWords, TheFarewellIsTheTextScreensThreeLines) {
  const replay::ReplayResult result = RunScript("x");
  ASSERT_EQ(result.exit_code, 0);
  EXPECT_EQ(LinesOf(result.final_screen),
            (Lines{"Thanks for playing GlimTok!!!",
                   "Join the brain-revolution and play this game everywhere you go!!!",
                   "There`s more to come, so just keep waiting, I can only type so fast..."}));
  // The lines alone don't show how many texts make them up. The count does, and it keeps the
  // indexes below in range.
  ASSERT_EQ(result.final_screen.said.size(), 3u);
  EXPECT_EQ(result.final_screen.said[0].color, 12);
  EXPECT_EQ(result.final_screen.said[1].color, 10);
}

TEST(ScreenWords, TheBoardsLettersGoAsTheirCirclesAreShaded) {
  const replay::ReplayResult result = RunScript("3cfo");
  auto reads = KeyReads(result);
  ASSERT_EQ(reads.size(), 4u);  // 3, c, f, o; then the script ends
  // No key is read after o, so the screen it leaves is found only in the final one. Once that is
  // added, reads[1] to reads[4] are the boards after 0 to 3 shading keys; reads[0] is the title,
  // where 3 was read.
  reads.push_back(result.final_screen);
  // c and o are the last of their rows and take one letter each, while f takes F, G and H.
  const Lines expected[] = {
      {"A B C", "D E F G H", "I J K L M N O"},
      {"A B", "D E F G H", "I J K L M N O"},
      {"A B", "D E", "I J K L M N O"},
      {"A B", "D E", "I J K L M N"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    // The letters are the only texts in the bitmap font.
    std::vector<words::SaidText> letters;
    for (const auto& text : reads[i + 1].said) {
      if (text.font == 0) letters.push_back(text);
    }
    EXPECT_EQ(words::said_lines(letters), expected[i]) << "after " << i << " shading keys";
  }
}

// reads[0] is the title, so labels[i] goes with reads[i + 1]. b finds its circle already shaded,
// so "Player Two" stands twice. The last read checked is the one for d, before d has ended the
// match, so the end texts are not on these screens.
TEST(ScreenWords, TheTurnLabelFollowsTheTurn) {
  // A by One, a taken B (no move), E by Two, I by One, then D by Two, which ends the match.
  const replay::ReplayResult result = RunScript("1abeid");
  const auto reads = KeyReads(result);
  ASSERT_GE(reads.size(), 6u);
  const char* labels[] = {"Player One", "Player Two", "Player Two", "Player One", "Player Two"};
  for (std::size_t i = 0; i < 5; ++i) {
    int found = 0;
    for (const auto& text : reads[i + 1].said) {
      // rfind at position 0 can match only at the start, so "Two Player Mode" does not pass.
      if (text.words.rfind("Player ", 0) == 0 && text.top == 75) {
        EXPECT_EQ(text.words, labels[i]) << "at key read " << i + 2;
        ++found;
      }
    }
    // The count catches a missing label as well as an old one left beside the new.
    EXPECT_EQ(found, 1) << "one turn label at key read " << i + 2;
  }
}

TEST(ScreenWords, TheEndTextsAppearBeforeTheFanfareAndGoWithTheClear) {
  // One takes row 1, Two row 2, One row 3 and loses.
  const replay::ReplayResult result = RunScript("1adi");
  const replay::Snapshot* fanfare = nullptr;
  for (const auto& snapshot : result.snapshots) {
    // The moment is found by the virtual clock alone: 150 ms, a 50 for each of the script's three
    // moves. If that timing changes, no delay may match, and the assertion below then stops the
    // test before the pointer is used.
    if (snapshot.kind == replay::SnapshotKind::Delay && snapshot.virtual_ms == 50 + 50 + 50) {
      fanfare = &snapshot;
      break;
    }
  }
  ASSERT_NE(fanfare, nullptr);
  EXPECT_EQ(LinesOf(*fanfare), (Lines{"Two Player Mode", "You Lose !!!", "Player Two", "Wins !!!",
                                      "Press <x> to Exit Two Player Mode"}));
  // i was the script's last key, so the title comes back without another one.
  EXPECT_EQ(LinesOf(result.final_screen), kTitle);
}

}  // namespace
}  // namespace glimtok::shelltest
