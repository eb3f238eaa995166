#include "host/sdl/settings.h"

namespace glimtok::sdl {

Settings with_options(Settings settings, const Options& options) {
  if (options.fullscreen) settings.fullscreen = *options.fullscreen;
  if (options.scale) {
    settings.window_size =
        WindowSize{kWindowUnitWidth * *options.scale, kWindowUnitHeight * *options.scale};
  }
  if (options.volume_percent) settings.volume_percent = *options.volume_percent;
  if (options.mute) settings.mute = *options.mute;
  if (options.quit_at_end) settings.quit_at_end = *options.quit_at_end;
  return settings;
}

}  // namespace glimtok::sdl
