#pragma once
// The poem on the text screen, opened from the credits screen.

#include <array>
#include <string_view>

namespace glimtok {

inline constexpr std::string_view kPoemTitle = "                           -wynd-";

inline constexpr std::array<std::string_view, 16> kPoemLines = {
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
};

inline constexpr std::string_view kPoemAttribution =
    "                                          ---old glim";

inline constexpr std::string_view kPoemPrompt = "Press \"X\" to return....";

// Shows the poem on the text screen and waits for x or X; the poem stays on the screen.
void ShowPoem();

}  // namespace glimtok
