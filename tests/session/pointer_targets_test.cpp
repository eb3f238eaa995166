// Where a click or a tap types a key, on the screens the program draws: a
// circle's letter over its whole circle and no further, a "<k>" over its line
// (or its part of a line that names two keys); a shaded circle nowhere.

#include "session/pointer_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/replay_run.h"

namespace glimtok::session {
namespace {

PointerTargets targets_after(const std::string& script) {
  return pointer_targets(testing::RunScript(script).final_screen.said);
}

// The centre of the text on show with these words.
std::pair<double, double> centre_of(const std::string& script, const std::string& words) {
  const auto said = testing::RunScript(script).final_screen.said;
  const auto text = std::find_if(said.begin(), said.end(),
                                 [&](const words::SaidText& t) { return t.words == words; });
  EXPECT_NE(text, said.end()) << words;
  if (text == said.end()) return {-1, -1};
  return {text->left + text->width / 2.0, text->top + text->height / 2.0};
}

struct Point {
  const char* what;
  const char* screen;
  double x;
  double y;
  std::optional<char> key;
};

// Circle E has its centre at (50, 100), 31x25 pixels around it; each point is a
// pixel's centre.
const Point kPoints[] = {
    {"E's centre", "1", 50.5, 100.5, 'e'},
    {"E's leftmost pixel on its middle row", "1", 35.5, 100.5, 'e'},
    {"just left of E", "1", 34.5, 100.5, std::nullopt},
    {"E's top pixel", "1", 50.5, 88.5, 'e'},
    {"just above E", "1", 50.5, 87.5, std::nullopt},
    {"the corner of E's box, outside the circle", "1", 36.5, 89.5, std::nullopt},
    {"A, whose letter is at its own place", "1", 15.5, 60.5, 'a'},
    {"O, the last circle", "1", 225.5, 140.5, 'o'},
    {"between two circles", "1", 67.5, 100.5, std::nullopt},
    {"E shaded with D's row", "1d", 50.5, 100.5, std::nullopt},
    {"A still free beside the shaded row", "1d", 15.5, 60.5, 'a'},
    {"a circle in practice", "3", 85.5, 140.5, 'k'},
    {"a circle shaded in practice", "3k", 85.5, 140.5, std::nullopt},
    {"the board's empty corner", "1", 300.5, 190.5, std::nullopt},
};

TEST(PointerTargets, AreTheCirclesOfTheLettersOnShowAndNoMore) {
  for (const Point& p : kPoints) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(key_at(targets_after(p.screen), p.x, p.y), p.key);
  }
}

TEST(PointerTargets, AreTheLinesThatNameAKey) {
  struct Line {
    const char* screen;
    const char* words;
    char key;
  };
  const Line lines[] = {
      {"", "<x> Exit to DOS", 'x'},
      {"", "<1> Two Player Mode", '1'},
      {"", "<3> Dumb Mode (Practice)", '3'},
      {"1", "Press <x> to Exit Two Player Mode", 'x'},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.words);
    const auto [x, y] = centre_of(line.screen, line.words);
    EXPECT_EQ(key_at(targets_after(line.screen), x, y), line.key);
  }
  // The title's lines that name no key are no targets.
  const auto [x, y] = centre_of("", "A Game of Nim for Two");
  EXPECT_EQ(key_at(targets_after(""), x, y), std::nullopt);
}

TEST(PointerTargets, ShareALineThatNamesTwoKeys) {
  const std::string line = "Press <P> for the Poem or <X> to go Back";
  const auto said = testing::RunScript("2").final_screen.said;
  const auto text = std::find_if(said.begin(), said.end(),
                                 [&](const words::SaidText& t) { return t.words == line; });
  ASSERT_NE(text, said.end());
  const PointerTargets targets = pointer_targets(said);
  const double y = text->top + text->height / 2.0;
  EXPECT_EQ(key_at(targets, text->left + 0.5, y), 'p');
  EXPECT_EQ(key_at(targets, text->left + text->width * 0.2, y), 'p');
  EXPECT_EQ(key_at(targets, text->left + text->width * 0.8, y), 'x');
  EXPECT_EQ(key_at(targets, text->left + text->width - 0.5, y), 'x');
}

TEST(PictureSize, IsTheModesPicture) {
  EXPECT_EQ(picture_size(machine::VideoMode::Graphics320).width, 320);
  EXPECT_EQ(picture_size(machine::VideoMode::Graphics320).height, 200);
  EXPECT_EQ(picture_size(machine::VideoMode::Text80x25).width, 640);
  EXPECT_EQ(picture_size(machine::VideoMode::Text80x25).height, 200);
}

}  // namespace
}  // namespace glimtok::session
