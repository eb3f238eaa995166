/*
 * Draws the board from kBoard and shades the end of a row; the circles' outline colour 2 is also
 * the border that stops each flood.
 */
#include "game/board.h"

#include <string_view>

#include "graphics/graph_api.h"

namespace glimtok {

std::span<const BoardCircle> RowFrom(char letter) {
  const auto first = static_cast<std::size_t>(BoardIndex(letter));
  // For 'F' first is 5 and the scan stops at 'I', index 8, so the span holds F, G and H.
  std::size_t end = first;
  while (end < kBoard.size() && kBoard[end].row == kBoard[first].row) ++end;
  return std::span(kBoard).subspan(first, end - first);
}

void DrawBoard() {
  clearviewport();
  setcolor(2);
  for (const BoardCircle& circle_at : kBoard) {
    circle(circle_at.centre.x, circle_at.centre.y, kCircleRadius);
  }
  setcolor(1);
  settextstyle(graphics::DefaultFont, 0, 2);
  for (const BoardCircle& circle_at : kBoard) {
    outtextxy(circle_at.label.x, circle_at.label.y, std::string_view(&circle_at.letter, 1));
  }
}

void ShadeFrom(char letter) {
  setfillstyle(9, 4);
  for (const BoardCircle& circle_at : RowFrom(letter)) {
    floodfill(circle_at.seed.x, circle_at.seed.y, 2);
  }
}

}  // namespace glimtok
