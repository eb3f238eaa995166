/*
 * Starts the program and runs its menu, which is left through Farewell. The match, the practice
 * mode and the credits draw the title again before they return, so TitleLoop goes straight on to
 * the next key.
 */
#include "shell/title.h"

#include "console/crt.h"
#include "game/match.h"
#include "game/practice.h"
#include "graphics/graph_api.h"
#include "screens/credits.h"
#include "shell/globals.h"
#include "shell/registration.h"

namespace glimtok {

void ProgramMain() {
  // Fonts and drivers are registered before initgraph, which needs a driver to open the mode.
  RegisterFonts();
  RegisterDrivers();
  GraphMode = 3;
  GraphDriver = 1;
  initgraph(GraphDriver, GraphMode, "");
  setfillstyle(9, 4);
  DrawTitle();
  TitleLoop();
}

void DrawTitle() {
  settextstyle(graphics::GothicFont, 0, 4);
  outtextxy(90, 10, "Glim-Tok");
  settextstyle(graphics::GothicFont, 0, 2);
  setcolor(1);
  outtextxy(90, 50, " Version 2.0");
  settextstyle(graphics::TriplexFont, 0, 1);
  setcolor(2);
  outtextxy(90, 85, "A Game of Nim for Two");
  settextstyle(graphics::SmallFont, 0, 4);
  setcolor(4);  // no colour 4 in four colours: the library draws it as 3
  outtextxy(40, 120, "         <x> Exit to DOS");
  outtextxy(40, 140, "         <1> Two Player Mode");
  outtextxy(40, 160, "         <2> Kwedits `n` Tanks ");
  outtextxy(40, 180, "         <3> Dumb Mode (Practice)");
}

void TitleLoop() {
  for (;;) {
    LastKey = ReadKey();
    if (LastKey == 'x' || LastKey == 'X') Farewell();
    if (LastKey == '3') {
      // Practice returns with x or X in LastKey, so the tests for 1 and 2 below fail and the loop
      // reads a new key; that x does not reach the exit test above.
      StartPractice();
    }
    ModeMarker = "NosePick";
    Taken.fill(0);
    if (LastKey == '1') StartMatch();
    if (LastKey == '2') ShowCredits();
  }
}

void Farewell() {
  closegraph();
  TextBackground(0);
  ClrScr();
  TextColor(12);
  WriteLn("Thanks for playing GlimTok!!!");
  TextColor(10);
  WriteLn("Join the brain-revolution and play this game everywhere you go!!!");
  WriteLn("There`s more to come, so just keep waiting, I can only type so fast...");
  WriteLn();
  WriteLn();
  Halt(0);
}

}  // namespace glimtok
