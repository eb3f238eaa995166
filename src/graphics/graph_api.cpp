/*
 * Holds the library pointer behind the free functions; BindGraph must set it before BoundGraph is
 * used.
 */
#include "graphics/graph_api.h"

#include <cassert>

namespace glimtok {
namespace {
graphics::Graph* bound_graph = nullptr;
}

void BindGraph(graphics::Graph* graph) {
  bound_graph = graph;
}

graphics::Graph& BoundGraph() {
  assert(bound_graph != nullptr);
  return *bound_graph;
}

}  // namespace glimtok
