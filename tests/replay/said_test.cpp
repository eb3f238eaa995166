// What glimtok-replay --out writes of the screen's words: a .said file beside
// each snapshot, said.log of the changes and told.log of the sentences a player
// is told, against words written out here.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::replay {
namespace {

namespace fs = std::filesystem;
using glimtok::testing::LinesOf;
using glimtok::testing::ReadFile;
using Lines = std::vector<std::string>;

// The first screen of a run, and the one that x returns to from a match, practice or the poem.
// Line order matters: the .said files and said.log are both compared in this order.
const Lines kTitle = {"Glim-Tok",
                      "Version 2.0",
                      "A Game of Nim for Two",
                      "<x> Exit to DOS",
                      "<1> Two Player Mode",
                      "<2> Kwedits `n` Tanks",
                      "<3> Dumb Mode (Practice)"};

// What final.said holds once x has been pressed on the title, as in the scripts "x" and "1adix".
const Lines kFarewell = {"Thanks for playing GlimTok!!!",
                         "Join the brain-revolution and play this game everywhere you go!!!",
                         "There`s more to come, so just keep waiting, I can only type so fast..."};

// The match's screen with the turn label and the letters of the free circles: the
// label stands between the top row (A to C) and the middle row.
Lines Match(const std::string& label, const Lines& letters) {
  // The heading stands in the match's screen from its start to its end, so said.log reports it
  // only when the screen comes and when it goes.
  Lines lines = {"Two Player Mode"};
  for (const std::string& letter : letters) {
    // A string comparison, which sorts the letters rightly because each is a single capital.
    // Within a row they keep the order the caller gave. With A to C shaded, nothing is added here
    // and the label comes straight after the heading; with no letters at all, the label stands
    // alone between heading and exit line.
    if (letter <= "C") lines.push_back(letter);
  }
  lines.push_back(label);
  for (const std::string& letter : letters) {
    if (letter > "C") lines.push_back(letter);
  }
  lines.push_back("Press <x> to Exit Two Player Mode");
  return lines;
}

const Lines kAllLetters = {"A", "B", "C", "D", "E", "F", "G", "H",
                           "I", "J", "K", "L", "M", "N", "O"};

// The practice screen with the letters of its free circles. Practice has no turn label, so the
// letters run on unbroken in the order given, where Match has to split them.
Lines Practice(const Lines& letters) {
  Lines lines = {"Dumb Mode"};
  lines.insert(lines.end(), letters.begin(), letters.end());
  lines.push_back("Press <x> to Exit Dumb Mode");
  lines.push_back("Press <q> to clear the screen");
  return lines;
}

// The screen that 2 opens from the title; p leads on from here to the poem.
const Lines kCredits = {"Special Thanks To:",
                        "the playtesters, the proofreaders,",
                        "everyone who lost at Nim, the cat,",
                        "the night shift, the school library,",
                        "the computer club, the lunch crowd,",
                        "and you, still reading this screen!",
                        "Press <P> for the Poem or <X> to go Back"};

// Reached with p from the credits. Its x goes to the title and not back to the credits, as the
// final screen of "2px" shows.
const Lines kPoem = {"-wynd-",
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
                     "---old glim",
                     "Press \"X\" to return...."};

// A script of keys with the files it must leave. Only the files named are checked, so a case may
// pass over snapshots, as AWholeMatch does with number 5.
struct SaidCase {
  const char* name;
  const char* script;
  std::map<std::string, Lines> files;  // .said files and what each says, line by line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SaidCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SaidCase& c, std::ostream* out) {
  *out << c.name;
}

class SaidFiles : public ::testing::TestWithParam<SaidCase> {
 protected:
  // GoogleTest builds a new fixture for each case, so every case has a folder object of its own.
  glimtok::testing::ScratchFolder folder{"glimtok-said"};
};

TEST_P(SaidFiles, SayWhatEachScreenSays) {
  const fs::path out = folder.path() / "record";
  const auto run = glimtok::testing::RunCommand(
      {{GLIMTOK_REPLAY_BINARY, "--out", out.string(), GetParam().script}});
  // Both ends are accepted: 0 when the script leaves the program, 3 when the keys run out while it
  // still waits, as "3bqx" does back at the title.
  ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 3) << run.standard_error;
  for (const auto& [name, lines] : GetParam().files) {
    // A missing file ends the case at once, while a wrong text is reported and the remaining files
    // are still compared.
    ASSERT_TRUE(fs::exists(out / name)) << name;
    EXPECT_EQ(LinesOf(ReadFile(out / name)), lines) << name;
  }
}

// The number is the snapshot's place in the run and the word after it what caused it. A key's
// snapshot shows the screen before that key acts: in "3bqx", 0002 is the full board before b, 0003
// the click's delay with B and C gone, 0004 the same board before q, and 0005 the full board again
// before x.
INSTANTIATE_TEST_SUITE_P(
    Screens, SaidFiles,
    ::testing::Values(
        SaidCase{"TitleAndFarewell", "x", {{"0001-key.said", kTitle}, {"final.said", kFarewell}}},
        SaidCase{"AWholeMatch",
                 "1adix",
                 {
                     {"0001-key.said", kTitle},
                     {"0002-key.said", Match("Player One", kAllLetters)},
                     // The click sounds after the shading, before the turn passes.
                     {"0003-delay.said", Match("Player One", {"D", "E", "F", "G", "H", "I", "J",
                                                              "K", "L", "M", "N", "O"})},
                     {"0004-key.said", Match("Player Two", {"D", "E", "F", "G", "H", "I", "J", "K",
                                                            "L", "M", "N", "O"})},
                     {"0006-key.said", Match("Player One", {"I", "J", "K", "L", "M", "N", "O"})},
                     {"0007-delay.said", Match("Player One", {})},
                     // The fanfare's first tone, and the pause after it.
                     {"0008-delay.said",
                      {"Two Player Mode", "You Lose !!!", "Player Two", "Wins !!!",
                       "Press <x> to Exit Two Player Mode"}},
                     {"0013-delay.said",
                      {"Two Player Mode", "You Lose !!!", "Player Two", "Wins !!!",
                       "Press <x> to Exit Two Player Mode"}},
                     {"0014-key.said", kTitle},
                     {"final.said", kFarewell},
                 }},
        SaidCase{"Practice",
                 "3bqx",
                 {
                     {"0002-key.said", Practice(kAllLetters)},
                     {"0003-delay.said",
                      Practice({"A", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O"})},
                     {"0004-key.said",
                      Practice({"A", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O"})},
                     {"0005-key.said", Practice(kAllLetters)},
                     {"final.said", kTitle},
                 }},
        SaidCase{"CreditsAndPoem",
                 "2px",
                 {{"0002-key.said", kCredits}, {"0003-key.said", kPoem}, {"final.said", kTitle}}}));

// Checks the whole log of a match played to its end. A line is a time in milliseconds, a sign and
// a text; at each change the texts that went come before those that appeared, and texts that
// stayed are not mentioned.
TEST(SaidLog, TellsWhatWentAndWhatAppearedAndWhen) {
  glimtok::testing::ScratchFolder folder{"glimtok-said"};
  const fs::path out = folder.path() / "record";
  // One takes row 1, Two row 2, One row 3 and loses.
  const auto run =
      glimtok::testing::RunCommand({{GLIMTOK_REPLAY_BINARY, "--out", out.string(), "1adi"}});
  ASSERT_EQ(run.exit_code, 3) << run.standard_error;
  Lines expected;
  // Writes one expected line for each text, so the first call below gives seven, starting with "0
  // + Glim-Tok".
  auto add = [&](const std::string& at, char sign, const Lines& texts) {
    for (const std::string& text : texts) expected.push_back(at + " " + sign + " " + text);
  };
  add("0", '+', kTitle);
  add("0", '-', kTitle);
  // Still at 0, since without --pace a key takes no time; only delays move the clock.
  add("0", '+', Match("Player One", kAllLetters));
  add("0", '-', {"A", "B", "C"});  // shaded before the click's delay
  // The turn passes only after the click's 50 ms. The next key is then read at once, so D to H go
  // at 50 as well, but as a change of their own after the label's.
  add("50", '-', {"Player One"});
  add("50", '+', {"Player Two"});
  add("50", '-', {"D", "E", "F", "G", "H"});
  add("100", '-', {"Player Two"});
  add("100", '+', {"Player One"});
  add("100", '-', {"I", "J", "K", "L", "M", "N", "O"});
  add("150", '-', {"Player One"});
  // "Player Two" is the winner's name here, not the turn label that went at 100. Heading and exit
  // line stay, so they are missing from this change.
  add("150", '+', {"You Lose !!!", "Player Two", "Wins !!!"});
  // 50 ms of clicks, 1100 of fanfare and 3000 of pause later, the title.
  add("4250", '-',
      {"Two Player Mode", "You Lose !!!", "Player Two", "Wins !!!",
       "Press <x> to Exit Two Player Mode"});
  add("4250", '+', kTitle);
  // Compares the complete log, so an extra, missing or misplaced line fails too.
  EXPECT_EQ(LinesOf(ReadFile(out / "said.log")), expected);
}

// Unlike SaidCase, this fixes the exit code: all three scripts run out of keys with the program
// still waiting, hence 3.
struct ToldCase {
  const char* name;
  const char* keys;
  int exit_code;
  const char* told;  // told.log, as written
};

// Lets GoogleTest name the case when it prints a parameter.
std::ostream& operator<<(std::ostream& out, const ToldCase& c) {
  return out << c.name;
}

class ToldLog : public ::testing::TestWithParam<ToldCase> {};

TEST_P(ToldLog, TellsEachChangeInASentenceAndWhen) {
  const ToldCase& c = GetParam();
  glimtok::testing::ScratchFolder folder{"glimtok-told"};
  const fs::path out = folder.path() / "record";
  const auto run =
      glimtok::testing::RunCommand({{GLIMTOK_REPLAY_BINARY, "--out", out.string(), c.keys}});
  ASSERT_EQ(run.exit_code, c.exit_code) << run.standard_error;
  // Compared as one string and not by lines, so spaces and the final newline count.
  EXPECT_EQ(ReadFile(out / "told.log"), c.told);
}

// A new screen is told as all its texts joined by spaces, a move as one sentence. In a match the
// sentence comes after the click, with the next player: d pressed at 0 is told at 50. In practice
// the shading is told at 0, before the click's delay, and the clearing at 50. The winning move
// carries the end texts in its own line at 150, and the title follows 1100 + 3000 ms later, at
// 4250.
INSTANTIATE_TEST_SUITE_P(
    Runs, ToldLog,
    ::testing::Values(
        // Each player takes a row, then back to the title.
        ToldCase{"AMatch", "1dix", 3,
                 "0 Glim-Tok Version 2.0 A Game of Nim for Two <x> Exit to DOS <1> Two Player "
                 "Mode <2> Kwedits `n` Tanks <3> Dumb Mode (Practice)\n"
                 "0 Two Player Mode A B C Player One D E F G H I J K L M N O Press <x> to Exit "
                 "Two Player Mode\n"
                 "50 Player One shades D to H. Player Two.\n"
                 "100 Player Two shades I to O. Player One.\n"
                 "100 Glim-Tok Version 2.0 A Game of Nim for Two <x> Exit to DOS <1> Two Player "
                 "Mode <2> Kwedits `n` Tanks <3> Dumb Mode (Practice)\n"},
        // Two circles shaded, then the board cleared; the script ends there.
        ToldCase{"Practice", "3bq", 3,
                 "0 Glim-Tok Version 2.0 A Game of Nim for Two <x> Exit to DOS <1> Two Player "
                 "Mode <2> Kwedits `n` Tanks <3> Dumb Mode (Practice)\n"
                 "0 Dumb Mode A B C D E F G H I J K L M N O Press <x> to Exit Dumb Mode Press "
                 "<q> to clear the screen\n"
                 "0 B and C shaded.\n"
                 "50 Board cleared.\n"},
        // The last circles shaded, and the end texts with the move.
        ToldCase{"AMatchToItsEnd", "1adi", 3,
                 "0 Glim-Tok Version 2.0 A Game of Nim for Two <x> Exit to DOS <1> Two Player "
                 "Mode <2> Kwedits `n` Tanks <3> Dumb Mode (Practice)\n"
                 "0 Two Player Mode A B C Player One D E F G H I J K L M N O Press <x> to Exit "
                 "Two Player Mode\n"
                 "50 Player One shades A to C. Player Two.\n"
                 "100 Player Two shades D to H. Player One.\n"
                 "150 Player One shades I to O. You Lose !!! Player Two Wins !!!\n"
                 "4250 Glim-Tok Version 2.0 A Game of Nim for Two <x> Exit to DOS <1> Two Player "
                 "Mode <2> Kwedits `n` Tanks <3> Dumb Mode (Practice)\n"}),
    [](const ::testing::TestParamInfo<ToldCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glimtok::replay
