#include "game/sound_cues.h"

#include <array>
#include <cstdint>
#include <span>

#include "console/crt.h"

namespace glimtok {
namespace {

struct CueStep {
  enum class Action : std::uint8_t { Tone, Wait, Stop } action;
  std::uint32_t value = 0;  // hertz for a tone, milliseconds for a wait
};

using enum CueStep::Action;

constexpr std::array<CueStep, 3> kClick{{{Tone, 50}, {Wait, 50}, {Stop}}};

// Two rising figures; each 900 Hz note follows its 600 Hz note without a break.
constexpr std::array<CueStep, 11> kFanfare{{
    {Tone, 600},
    {Wait, 200},
    {Tone, 900},
    {Wait, 100},
    {Stop},
    {Wait, 200},
    {Tone, 600},
    {Wait, 200},
    {Tone, 900},
    {Wait, 400},
    {Stop},
}};

void PlayCue(std::span<const CueStep> cue) {
  for (const CueStep& step : cue) {
    switch (step.action) {
      case Tone:
        Sound(step.value);
        break;
      case Wait:
        Delay(step.value);
        break;
      case Stop:
        NoSound();
        break;
    }
  }
}

}  // namespace

void PlayClick() {
  PlayCue(kClick);
}

void PlayFanfare() {
  PlayCue(kFanfare);
}

}  // namespace glimtok
