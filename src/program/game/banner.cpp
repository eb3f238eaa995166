/*
 * Centres text at row 8; the caller sets the style first, since textwidth measures by it.
 */
#include "game/banner.h"

#include "graphics/graph_api.h"

namespace glimtok {
namespace {
constexpr int kScreenWidth = 320;
constexpr int kBannerTop = 8;
}  // namespace

void DrawBanner(std::string_view text) {
  outtextxy((kScreenWidth - textwidth(text)) / 2, kBannerTop, text);
}

}  // namespace glimtok
