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
#include "machine/keyboard.h"
#include "session/opponent.h"

namespace glimtok::sdl {

inline constexpr int kWindowSideMax = 16384;

struct Settings {
  bool fullscreen = false;
  std::optional<WindowSize> window_size;  // the default size when none was kept
  bool maximized = false;
  int volume_percent = kVolumeMaxPercent;
  bool mute = false;
  bool quit_at_end = false;
  bool speak = false;
  // The key that saves the picture in place of Print Screen, which desktops take for
  // themselves; it no longer reaches the program.
  std::optional<machine::BiosKey> screenshot_key;
  // The key that reads the screen aloud in place of Scroll Lock, which some keyboards lack.
  std::optional<machine::BiosKey> read_key;
  std::optional<session::OpponentChoice> opponent;  // none: two people play

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings of this run: the kept ones with the options laid over them.
Settings with_options(Settings settings, const Options& options);

// $XDG_CONFIG_HOME/glimtok/settings, or $HOME/.config/glimtok/settings where
// XDG_CONFIG_HOME is unset, empty or not absolute; nothing without either.
std::optional<std::filesystem::path> settings_path(const char* xdg_config_home, const char* home);

// This system's settings file: settings_path of the environment on Linux,
// %APPDATA%\glimtok\settings on Windows; nothing where the environment names no
// folder, for the reason in kNoSettingsLocation.
std::optional<std::filesystem::path> settings_location();
extern const std::string_view kNoSettingsLocation;

struct ReadSettings {
  Settings settings;
  // One line for each line that was skipped, without "glimtok: " and the line end.
  std::vector<std::string> skipped;
};

// The settings in a file's text (after a byte-order mark, if any); `name` is how
// the warnings name it: one for each line skipped, one for each key given twice.
ReadSettings parse_settings(std::string_view text, const std::string& name);
// The text of a new settings file with every setting on a line of its own.
std::string format_settings(const Settings& settings);
// Every key that a settings file may hold, in the order a new file lists them.
std::vector<std::string_view> setting_names();
// A file's text with the settings that differ between `before` and `after` given
// their new values: the value on each one's last line is replaced, and a key that has
// no line is appended; every other line, comment and byte stays as it was.
std::string edit_settings(std::string_view text, const Settings& before, const Settings& after);

// The file's settings; the defaults for a file that does not exist. Temporary files
// left beside it by a game that ended while saving are removed.
ReadSettings load_settings(const std::filesystem::path& path);
// Changes in the file, as it is now, the settings that went from `before` to `after`
// (edit_settings), whole or not at all: through a file in the same folder as the one
// that it replaces (a symbolic link's target), with that file's mode; why not, when
// it failed.
std::optional<std::string> save_settings(const std::filesystem::path& path, const Settings& before,
                                         const Settings& after);

}  // namespace glimtok::sdl
