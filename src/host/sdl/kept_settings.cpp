/*
 * Carries changes of the window's state into the settings file: each handler edits a copy of
 * kept_, never in_force_, so a run's options stay out of the file, and save_if_changed writes the
 * difference.
 */
#include "host/sdl/kept_settings.h"

#include <unistd.h>

#include <string>

#include "host/sdl/quiet_standard_error.h"

namespace glimtok::sdl {

KeptSettings::KeptSettings(const Options& options, const Settings& kept,
                           std::optional<std::filesystem::path> file)
    : kept_(kept), in_force_(with_options(kept, options)), file_(std::move(file)) {}

void KeptSettings::window_resized(WindowSize size) {
  if (size == window_size_) return;
  window_size_ = size;
  Settings changed = kept_;
  changed.window_size = size;
  save_if_changed(changed);
}

void KeptSettings::fullscreen_changed(bool fullscreen) {
  Settings changed = kept_;
  changed.fullscreen = fullscreen;
  save_if_changed(changed);
}

void KeptSettings::maximized_changed(bool maximized) {
  Settings changed = kept_;
  changed.maximized = maximized;
  save_if_changed(changed);
}

void KeptSettings::save_if_changed(const Settings& changed) {
  if (changed == kept_) return;
  // Stands when there is no file; otherwise save_settings replaces it, with nothing on success.
  std::optional<std::string> why = std::string(kNoSettingsLocation);
  if (file_) why = save_settings(*file_, kept_, changed);
  // Moves on even after a failed save, so the next difference holds only later changes.
  kept_ = changed;
  // Only the first failure is told, however many resizes follow.
  if (!why || failure_said_) return;
  failure_said_ = true;
  write_standard_error("glimtok: cannot save the settings: " + *why + "\n");
}

}  // namespace glimtok::sdl
