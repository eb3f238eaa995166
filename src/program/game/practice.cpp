/*
 * Lets the player shade circles at will: each turn clears Taken and the letters are not checked
 * against it, so nobody wins or loses. Turns repeat until x sets ModeMarker to "Snot".
 */
#include "game/practice.h"

#include "console/crt.h"
#include "game/banner.h"
#include "game/board.h"
#include "game/keys.h"
#include "game/sound_cues.h"
#include "graphics/graph_api.h"
#include "shell/globals.h"
#include "shell/title.h"

namespace glimtok {
namespace {

void DrawPracticeFrame() {
  settextstyle(graphics::GothicFont, 0, 2);
  setcolor(4);  // no colour 4 in four colours: the library draws it as 3
  DrawBanner("Dumb Mode");
  line(1, 35, 320, 35);
  line(1, 160, 320, 160);
  settextstyle(graphics::SmallFont, 0, 4);
  outtextxy(1, 165, "Press <x> to Exit Dumb Mode");
  outtextxy(1, 175, "Press <q> to clear the screen");
  setfillstyle(9, 4);
}

}  // namespace

void StartPractice() {
  DrawBoard();
  do {
    PracticeTurn();
  } while (ModeMarker != "Snot");
}

void PracticeTurn() {
  Taken.fill(0);
  DrawPracticeFrame();
  LastKey = ReadKey();
  // This wipes the frame as well; the next turn draws it again.
  if (NamesLetter(LastKey, 'Q')) DrawBoard();
  for (const BoardCircle& circle_at : kBoard) {
    if (NamesLetter(LastKey, circle_at.letter)) {
      ShadeFrom(circle_at.letter);
      PlayClick();
    }
  }
  // TitleLoop does not reset the marker before StartPractice, so a "Snot" left by an earlier mode
  // would end practice after one turn.
  ModeMarker = "NosePick";
  if (NamesLetter(LastKey, 'X')) {
    clearviewport();
    ModeMarker = "Snot";
    DrawTitle();
  }
}

}  // namespace glimtok
