#pragma once
// The settings of a window run: those kept from earlier runs with the options
// laid over them, and what the player changes in the window (its size, the
// fullscreen) saved back at once; options are never saved.

#include <filesystem>
#include <optional>

#include "host/sdl/command_line.h"
#include "host/sdl/settings.h"
#include "host/sdl/window.h"

namespace glimtok::sdl {

class KeptSettings {
 public:
  // `file`: where a change is saved; nothing when there is nowhere to save it.
  KeptSettings(const Options& options, const Settings& kept,
               std::optional<std::filesystem::path> file);

  const Settings& in_force() const { return in_force_; }

  // The window opened at this size.
  void window_opened(WindowSize size) { window_size_ = size; }
  // The window has a new size of its own (not the screen's in fullscreen or maximized).
  void window_resized(WindowSize size);
  void fullscreen_changed(bool fullscreen);
  void maximized_changed(bool maximized);

 private:
  // Saves the settings if they changed; the first failure is said on standard error.
  void save_if_changed(const Settings& changed);

  Settings kept_;      // as saved
  Settings in_force_;  // as in force in this run
  std::optional<std::filesystem::path> file_;
  std::optional<WindowSize> window_size_;  // the window's own, outside fullscreen
  bool failure_said_ = false;
};

}  // namespace glimtok::sdl
