#pragma once
// The credits screen, reached from the title menu.

#include <array>
#include <string_view>

namespace glimtok {

inline constexpr std::string_view kCreditsHeading = "       Special Thanks To:";

struct CreditsLine {
  int x;
  int y;
  std::string_view text;
};

inline constexpr std::array<CreditsLine, 5> kThanks = {{
    {30, 30, "   the playtesters, the proofreaders,"},
    {30, 45, "   everyone who lost at Nim, the cat,"},
    {30, 60, "   the night shift, the school library,"},
    {30, 75, "   the computer club, the lunch crowd,"},
    {30, 90, "   and you, still reading this screen!"},
}};

inline constexpr CreditsLine kCreditsPrompt = {1, 180, "Press <P> for the Poem or <X> to go Back"};

// Draws the credits screen and answers its keys; returns with the title drawn.
void ShowCredits();

}  // namespace glimtok
