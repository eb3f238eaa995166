#pragma once
// What the shell tests look at: the title as its table describes it, runs of the program
// from a key script, and how wide the title's texts are.

#include <string_view>

#include "support/replay_run.h"
#include "support/screen_compare.h"
#include "support/title_reference.h"

namespace glimtok::shelltest {

using testing::kTitleLines;
using testing::ReferenceTitle;
using testing::RunScript;
using testing::SameScreen;
using testing::TextRow;
using testing::TitleLine;

// Widths of texts as the graphics library advances by them, in a line's style.
int TextWidth(const TitleLine& line, std::string_view text);

}  // namespace glimtok::shelltest
