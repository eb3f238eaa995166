/*
 * Writes the poem in light red and its prompt in light green on black, then waits for x, which
 * stays in LastKey.
 */
#include "screens/poem.h"

#include "console/crt.h"
#include "shell/globals.h"

namespace glimtok {

void ShowPoem() {
  TextBackground(0);
  ClrScr();
  TextColor(12);
  WriteLn();
  WriteLn(kPoemTitle);
  WriteLn();
  WriteLn();
  for (std::string_view line : kPoemLines) WriteLn(line);
  WriteLn(kPoemAttribution);
  TextColor(10);
  WriteLn();
  WriteLn();
  WriteLn(kPoemPrompt);

  do {
    LastKey = ReadKey();
  } while (LastKey != 'x' && LastKey != 'X');
}

}  // namespace glimtok
