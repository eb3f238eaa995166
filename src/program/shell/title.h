#pragma once
// Program start, the title menu and the farewell.

namespace glimtok {

[[noreturn]] void ProgramMain();
void DrawTitle();
[[noreturn]] void TitleLoop();
[[noreturn]] void Farewell();

}  // namespace glimtok
