/*
 * Plays a match as a run of turns until ModeMarker becomes "Snot". A turn repaints the frame and
 * reads one key; a free circle's letter shades that circle and those to its right, then passes the
 * move. Whoever takes the last circle loses.
 */
#include "game/match.h"

#include <algorithm>

#include "console/crt.h"
#include "game/banner.h"
#include "game/board.h"
#include "game/keys.h"
#include "game/sound_cues.h"
#include "graphics/graph_api.h"
#include "shell/globals.h"
#include "shell/title.h"

namespace glimtok {

std::string PlayerOneState;
std::string PlayerTwoState;

namespace {

constexpr int kTurnLabelX = 202;
constexpr int kTurnLabelY = 75;

void DrawMatchFrame() {
  settextstyle(graphics::GothicFont, 0, 2);
  setcolor(4);  // no colour 4 in four colours: the library draws it as 3
  DrawBanner("Two Player Mode");
  line(1, 35, 320, 35);
  line(1, 160, 320, 160);
  settextstyle(graphics::SmallFont, 0, 4);
  outtextxy(1, 165, "Press <x> to Exit Two Player Mode");
  setcolor(1);
  line(200, 100, 300, 100);
  line(200, 100, 200, 70);
  line(200, 70, 300, 70);
  line(300, 70, 300, 100);
}

bool AllTaken() {
  return std::all_of(Taken.begin(), Taken.end(), [](std::int16_t flag) { return flag == 1; });
}

}  // namespace

// TitleLoop clears Taken and resets ModeMarker before this call; a marker still at "Snot" would
// end the match after one turn.
void StartMatch() {
  DrawBoard();
  PlayerOneState = "On";
  PlayerTwoState = "Off";
  setcolor(2);
  settextstyle(graphics::TriplexFont, 0, 1);
  outtextxy(kTurnLabelX, kTurnLabelY, "Player One");
  do {
    TwoPlayerTurn();
  } while (ModeMarker != "Snot");
}

void TwoPlayerTurn() {
  DrawMatchFrame();
  LastKey = ReadKey();
  for (const BoardCircle& circle_at : kBoard) {
    const char letter = circle_at.letter;
    if (Taken[BoardIndex(letter)] == 0 && NamesLetter(LastKey, letter)) {
      ShadeFrom(letter);
      // After F, flags 5, 6 and 7 are 1, so G and H are ignored from then on, while D or E can
      // still be chosen.
      for (const BoardCircle& taken : RowFrom(letter)) Taken[BoardIndex(taken.letter)] = 1;
      PlayClick();
      // ToggleTurn erases a name by redrawing it in colour 0, so it needs the style the name was
      // drawn in; DrawMatchFrame left SmallFont set.
      settextstyle(graphics::TriplexFont, 0, 1);
      ToggleTurn();
    }
  }
  if (AllTaken()) {
    settextstyle(graphics::TriplexFont, 0, 3);
    setcolor(1);
    outtextxy(120, 35, "You Lose !!!");
    // ToggleTurn has already put the other player's name in the box above this text, so the two
    // together name the winner.
    outtextxy(210, 100, "Wins !!!");
    PlayFanfare();
    Delay(3000);
    clearviewport();
    ModeMarker = "Snot";
    DrawTitle();
  }
  if (NamesLetter(LastKey, 'X')) {
    clearviewport();
    ModeMarker = "Snot";
    DrawTitle();
  }
}

void ToggleTurn() {
  if (PlayerOneState == "On") {
    PlayerTwoState = "On";
    PlayerOneState = "Off";
    setcolor(0);
    outtextxy(kTurnLabelX, kTurnLabelY, "Player One");
    setcolor(2);
    outtextxy(kTurnLabelX, kTurnLabelY, "Player Two");
  } else if (PlayerTwoState == "On") {
    PlayerOneState = "On";
    PlayerTwoState = "Off";
    setcolor(0);
    outtextxy(kTurnLabelX, kTurnLabelY, "Player Two");
    setcolor(2);
    outtextxy(kTurnLabelX, kTurnLabelY, "Player One");
  }
}

}  // namespace glimtok
