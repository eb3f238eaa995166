#pragma once
// What the window host remembers between runs: the window, the sound and the
// wait at the end. Options override it for one run.

#include <optional>

#include "host/sdl/command_line.h"
#include "host/sdl/window.h"

namespace glimtok::sdl {

struct Settings {
  bool fullscreen = false;
  std::optional<WindowSize> window_size;  // the default size when none was kept
  int volume_percent = kVolumeMaxPercent;
  bool mute = false;
  bool quit_at_end = false;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings of this run: the kept ones with the options laid over them.
Settings with_options(Settings settings, const Options& options);

}  // namespace glimtok::sdl
