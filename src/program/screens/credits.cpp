/*
 * Shows the thanks and waits for p or x in either case; p leads through the poem first, and both
 * end at the title.
 */
#include "screens/credits.h"

#include "console/crt.h"
#include "graphics/graph_api.h"
#include "screens/poem.h"
#include "shell/globals.h"
#include "shell/title.h"

namespace glimtok {
namespace {

bool IsCreditsKey(char key) {
  return key == 'p' || key == 'P' || key == 'x' || key == 'X';
}

}  // namespace

void ShowCredits() {
  clearviewport();
  settextstyle(graphics::TriplexFont, 0, 1);
  setcolor(1);
  outtext(kCreditsHeading);
  settextstyle(graphics::SmallFont, 0, 4);
  setcolor(3);
  for (const CreditsLine& thanks : kThanks) outtextxy(thanks.x, thanks.y, thanks.text);
  setcolor(2);
  outtextxy(kCreditsPrompt.x, kCreditsPrompt.y, kCreditsPrompt.text);

  do {
    LastKey = ReadKey();
  } while (!IsCreditsKey(LastKey));

  if (LastKey == 'P' || LastKey == 'p') {
    // The poem is written on the text screen, so graphics closes first and must be opened again
    // before the title is drawn.
    closegraph();
    ShowPoem();
    GraphMode = 3;
    GraphDriver = 1;
    initgraph(GraphDriver, GraphMode, "");
  }
  clearviewport();
  DrawTitle();
}

}  // namespace glimtok
