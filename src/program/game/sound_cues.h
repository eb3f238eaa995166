#pragma once
// The speaker's two cues: the click of a shading key and the end-of-match fanfare.

namespace glimtok {

void PlayClick();
void PlayFanfare();

}  // namespace glimtok
