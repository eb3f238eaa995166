#pragma once
// The font sheet: every font at the sizes worth judging, drawn by the graphics
// library onto 320x200 pages that are stacked into one picture.

#include "graphics/graph.h"
#include "machine/display.h"

namespace glimtok::fontsheet {

// Draws with a graph that has graphics open and every font registered.
machine::Picture draw_sheet(graphics::Graph& graph, const machine::VideoMemory& video, int zoom);

}  // namespace glimtok::fontsheet
