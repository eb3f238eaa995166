#include "host/sdl/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "host/common/standard_streams.h"

namespace glimtok::sdl {
namespace {

namespace fs = std::filesystem;

// A file larger than this is no settings file of ours; only its start is read.
constexpr std::size_t kLargestFile = 64 * 1024;
// How many skipped lines are named, so that a file of something else cannot
// flood standard error.
constexpr int kNamedSkips = 5;
// How much of a skipped line its warning shows.
constexpr std::size_t kShownLine = 60;

struct Word {
  std::string_view text;
  bool value;
};
constexpr std::array<Word, 6> kYesNo = {
    {{"yes", true}, {"no", false}, {"true", true}, {"false", false}, {"on", true}, {"off", false}}};

std::optional<bool> yes_no(std::string_view text) {
  for (const Word& word : kYesNo) {
    if (word.text == text) return word.value;
  }
  return std::nullopt;
}

std::optional<WindowSize> size_in(std::string_view text) {
  const std::size_t by = text.find('x');
  if (by == std::string_view::npos) return std::nullopt;
  const auto width = whole_number_in(text.substr(0, by), kWindowUnitWidth, kWindowSideMax);
  const auto height = whole_number_in(text.substr(by + 1), kWindowUnitHeight, kWindowSideMax);
  if (!width || !height) return std::nullopt;
  return WindowSize{*width, *height};
}

// One key of the file: how its value is read (false: it cannot be) and written
// (nothing: the line is left out, as for a size never kept).
struct Key {
  std::string_view name;
  std::string_view takes;  // what the warning says a value must be
  bool (*read)(Settings& settings, std::string_view value);
  std::optional<std::string> (*write)(const Settings& settings);
};

template <bool Settings::*member>
bool read_yes_no(Settings& settings, std::string_view text) {
  const auto value = yes_no(text);
  if (value) settings.*member = *value;
  return value.has_value();
}

template <bool Settings::*member>
std::optional<std::string> write_yes_no(const Settings& settings) {
  return settings.*member ? "yes" : "no";
}

bool read_size(Settings& settings, std::string_view text) {
  const auto value = size_in(text);
  if (value) settings.window_size = *value;
  return value.has_value();
}

std::optional<std::string> write_size(const Settings& settings) {
  if (!settings.window_size) return std::nullopt;
  return std::to_string(settings.window_size->width) + "x" +
         std::to_string(settings.window_size->height);
}

bool read_volume(Settings& settings, std::string_view text) {
  const auto value = whole_number_in(text, 0, kVolumeMaxPercent);
  if (value) settings.volume_percent = *value;
  return value.has_value();
}

std::optional<std::string> write_volume(const Settings& settings) {
  return std::to_string(settings.volume_percent);
}

constexpr std::array<Key, 5> kKeys = {{
    {"fullscreen", "yes or no", &read_yes_no<&Settings::fullscreen>,
     &write_yes_no<&Settings::fullscreen>},
    {"window-size", "WIDTHxHEIGHT, at least 320x240", &read_size, &write_size},
    {"volume", "a whole number from 0 to 100", &read_volume, &write_volume},
    {"mute", "yes or no", &read_yes_no<&Settings::mute>, &write_yes_no<&Settings::mute>},
    {"quit-at-end", "yes or no", &read_yes_no<&Settings::quit_at_end>,
     &write_yes_no<&Settings::quit_at_end>},
}};

const Key* find_key(std::string_view name) {
  for (const Key& key : kKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r";
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// The line as a warning may show it: short, and nothing that a terminal would obey.
std::string shown(std::string_view line) {
  std::string text;
  for (const char c : line.substr(0, kShownLine)) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  if (line.size() > kShownLine) text += "...";
  return text;
}

// Why a line cannot be read; nothing when it was read or says nothing.
std::optional<std::string> read_line(std::string_view line, Settings& settings) {
  line = trimmed(line);
  if (line.empty() || line.starts_with('#')) return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "not a key = value line";
  const std::string_view name = trimmed(line.substr(0, equals));
  const std::string_view value = trimmed(line.substr(equals + 1));
  const Key* key = find_key(name);
  if (key == nullptr) return "no setting is called \"" + shown(name) + "\"";
  if (!key->read(settings, value)) {
    return std::string(key->name) + " takes " + std::string(key->takes);
  }
  return std::nullopt;
}

std::string reason() {
  return std::strerror(errno);
}

}  // namespace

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

std::optional<fs::path> settings_path(const char* xdg_config_home, const char* home) {
  fs::path base;
  if (xdg_config_home != nullptr && fs::path(xdg_config_home).is_absolute()) {
    base = xdg_config_home;
  } else if (home != nullptr && *home != '\0') {
    base = fs::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / "glimtok" / "settings";
}

ReadSettings parse_settings(std::string_view text, const std::string& name) {
  ReadSettings read;
  int number = 0;
  int skipped = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (auto why = read_line(line, read.settings)) {
      ++skipped;
      if (skipped > kNamedSkips) continue;
      read.skipped.push_back(name + ":" + std::to_string(number) + ": skipped \"" +
                             shown(trimmed(line)) + "\": " + *why);
    }
  }
  if (skipped > kNamedSkips) {
    read.skipped.push_back(name + ": skipped " + std::to_string(skipped - kNamedSkips) +
                           " more lines that cannot be read");
  }
  return read;
}

std::string format_settings(const Settings& settings) {
  std::string text = "# Glim-Tok's settings, written by the game when one of them changes.\n";
  for (const Key& key : kKeys) {
    if (auto value = key.write(settings)) text += std::string(key.name) + " = " + *value + "\n";
  }
  return text;
}

ReadSettings load_settings(const fs::path& path) {
  // Not blocking, so that a pipe or a device put in its place cannot hold the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) return {};
  ReadSettings none;
  if (fd < 0) {
    none.skipped.push_back("cannot read " + path.string() + ": " + reason() +
                           "; the defaults hold");
    return none;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    none.skipped.push_back("cannot read " + path.string() +
                           ": not a plain file; the defaults hold");
    return none;
  }
  std::string text(kLargestFile, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t read = ::read(fd, text.data() + got, text.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  ::close(fd);
  text.resize(got);
  return parse_settings(text, path.string());
}

std::optional<std::string> save_settings(const fs::path& path, const Settings& settings) {
  const fs::path folder = path.parent_path();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return folder.string() + ": " + error.message();
  std::string temporary = (folder / ".settings-XXXXXX").string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return folder.string() + ": " + reason();
  const bool written = host::write_all(fd, format_settings(settings)) && ::fsync(fd) == 0;
  const std::string why = written ? "" : reason();
  if (::close(fd) != 0 || !written) {
    const std::string closed = why.empty() ? reason() : why;
    ::unlink(temporary.c_str());
    return temporary + ": " + closed;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string renamed = reason();
    ::unlink(temporary.c_str());
    return path.string() + ": " + renamed;
  }
  return std::nullopt;
}

}  // namespace glimtok::sdl
