/*
 * Passes plain function calls on to the bound Graph with the same arguments and results, adding no
 * checks of its own. A Graph has to be bound before the first call and must stay alive as long as
 * calls are made.
 */
#pragma once
// The graphics library as the program calls it: its operations over the one
// library instance bound for the run.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "graphics/graph.h"

namespace glimtok {

// Stores the pointer without taking ownership; a later call replaces it.
void BindGraph(graphics::Graph* graph);
graphics::Graph& BoundGraph();

inline int registerbgifont(std::span<const std::uint8_t> image) {
  return BoundGraph().registerbgifont(image);
}
inline int registerbgidriver(std::span<const std::uint8_t> image) {
  return BoundGraph().registerbgidriver(image);
}
// Reading resets the result to grOk, so keep the value if it is needed twice.
inline int graphresult() {
  return BoundGraph().graphresult();
}
inline std::string grapherrormsg(int code) {
  return BoundGraph().grapherrormsg(code);
}
// Both references reach the library, so on failure the caller's driver variable receives the
// negative error code.
inline void initgraph(std::int16_t& driver, std::int16_t& mode, std::string_view path) {
  BoundGraph().initgraph(driver, mode, path);
}
inline void closegraph() {
  BoundGraph().closegraph();
}
inline void clearviewport() {
  BoundGraph().clearviewport();
}
inline void setcolor(int color) {
  BoundGraph().setcolor(color);
}
inline void setfillstyle(int pattern, int color) {
  BoundGraph().setfillstyle(pattern, color);
}
inline void floodfill(int x, int y, int border) {
  BoundGraph().floodfill(x, y, border);
}
inline void line(int x1, int y1, int x2, int y2) {
  BoundGraph().line(x1, y1, x2, y2);
}
inline void circle(int x, int y, int radius) {
  BoundGraph().circle(x, y, radius);
}
inline void settextstyle(int font, int direction, int size) {
  BoundGraph().settextstyle(font, direction, size);
}
inline void outtextxy(int x, int y, std::string_view text) {
  BoundGraph().outtextxy(x, y, text);
}
inline void outtext(std::string_view text) {
  BoundGraph().outtext(text);
}
inline int getpixel(int x, int y) {
  return BoundGraph().getpixel(x, y);
}
inline int textwidth(std::string_view text) {
  return BoundGraph().textwidth(text);
}

}  // namespace glimtok
