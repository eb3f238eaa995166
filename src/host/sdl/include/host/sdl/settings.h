#pragma once
// What the window host remembers between runs: the window, the sound and the
// wait at the end, as `key = value` lines in the user's configuration folder.
// Options override them for one run and are never saved.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdl/command_line.h"
#include "host/sdl/window.h"

namespace glimtok::sdl {

inline constexpr int kWindowSideMax = 16384;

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

// $XDG_CONFIG_HOME/glimtok/settings, or $HOME/.config/glimtok/settings where
// XDG_CONFIG_HOME is unset, empty or not absolute; nothing without either.
std::optional<std::filesystem::path> settings_path(const char* xdg_config_home, const char* home);

struct ReadSettings {
  Settings settings;
  // One line for each line that was skipped, without "glimtok: " and the line end.
  std::vector<std::string> skipped;
};

// The settings in a file's text; `name` is how the lines that were skipped name it.
ReadSettings parse_settings(std::string_view text, const std::string& name);
// The text of a settings file, every setting on a line of its own.
std::string format_settings(const Settings& settings);

// The file's settings; the defaults for a file that does not exist.
ReadSettings load_settings(const std::filesystem::path& path);
// Writes them whole or not at all, through a file in the same folder that then
// replaces the old one; why not, when it failed.
std::optional<std::string> save_settings(const std::filesystem::path& path,
                                         const Settings& settings);

}  // namespace glimtok::sdl
