#pragma once
// The title screen as its table describes it: seven lines of text and nothing else.

#include <array>
#include <string_view>

#include "machine/video.h"

namespace glimtok::testing {

struct TitleLine {
  std::string_view text;
  int font;
  int size;
  int colour;  // as set; 4 shows as 3
  int x;
  int y;
  int shown_colour;
  int band_end;                 // the line owns rows y to band_end - 1
  std::string_view before_cap;  // the text before the line's first capital
  int cap_top;                  // row of the capitals' tops: y + H - capital height, scaled
  int baseline;                 // y + H
};

// At start-up line 1 takes the colour that opening graphics sets, 3.
inline constexpr std::array<TitleLine, 7> kTitleLines = {{
    {"Glim-Tok", 4, 4, 3, 90, 10, 3, 50, "", 17, 38},
    {" Version 2.0", 4, 2, 1, 90, 50, 1, 85, " ", 54, 68},
    {"A Game of Nim for Two", 1, 1, 2, 90, 85, 2, 120, "", 89, 101},
    {"         <x> Exit to DOS", 2, 4, 4, 40, 120, 3, 140, "         <x> ", 122, 128},
    {"         <1> Two Player Mode", 2, 4, 4, 40, 140, 3, 160, "         <1> ", 142, 148},
    {"         <2> Kwedits `n` Tanks ", 2, 4, 4, 40, 160, 3, 180, "         <2> ", 162, 168},
    {"         <3> Dumb Mode (Practice)", 2, 4, 4, 40, 180, 3, 200, "         <3> ", 182, 188},
}};

// The seven lines drawn by the graphics library on freshly opened graphics with the
// carried fonts, as at start-up.
machine::VideoMemory ReferenceTitle();

// The same with line 1 drawn in another colour, as a mode or the credits leave it current.
machine::VideoMemory TitleWithFirstLine(int colour);

}  // namespace glimtok::testing
