#pragma once
// Runs the program on the replay host and compares what it left on the screen.

#include "support/reference_drawing.h"
#include "support/replay_run.h"
#include "support/screen_compare.h"
#include "support/title_reference.h"

namespace glimtok::screens_test {

using testing::DrawnText;
using testing::kScriptEndedLine;
using testing::ReferenceDrawing;
using testing::RunScript;
using testing::SameScreen;
using testing::TextRow;
using testing::TitleWithFirstLine;

}  // namespace glimtok::screens_test
