#include "host/sdl/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>
#include <variant>
#include <vector>

#include "host/keys/key_script.h"
#include "host/sdl/utf8.h"
#include "host/system/standard_streams.h"
#include "host/system/system_files.h"
#include "host/system/utf8_path.h"
#include "machine/bios_keys.h"
#include "settings_file.h"

namespace glimtok::sdl {
namespace {

namespace fs = std::filesystem;

// A file larger than this is no settings file of ours; only its start is read.
constexpr std::size_t kLargestFile = std::size_t{64} * 1024;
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

// Speech is written only where it was asked for, as a player who never asked for it has
// no use for the line.
std::optional<std::string> write_speak(const Settings& settings) {
  if (!settings.speak) return std::nullopt;
  return std::string("yes");
}

constexpr std::string_view kPrintScreen = "PrintScreen";
constexpr std::string_view kScrollLock = "ScrollLock";

// A key of the key scripts by its name without braces ("F12", "Alt+S", "Ctrl+P"),
// or the window's own key of that job (`standing`); not a key that types a printable
// character, which the window takes from text input rather than from the key itself,
// nor F11 or Alt+Enter.
template <std::optional<machine::BiosKey> Settings::*kMember, const std::string_view* kStanding>
bool read_chosen_key(Settings& settings, std::string_view text) {
  if (text == *kStanding) {
    (settings.*kMember).reset();
    return true;
  }
  if (text.empty() || text.find_first_of("{}") != std::string_view::npos) return false;
  std::string braced = "{";  // appended: GCC 12 sees a false overlap in "{" + text
  braced += text;
  braced += '}';
  const auto parsed = host::parse_key_script(braced);
  const auto* keys = std::get_if<std::vector<host::ScriptKey>>(&parsed);
  if (keys == nullptr || keys->size() != 1 || keys->front().ctrl_break) return false;
  const machine::BiosKey key = keys->front().key;
  if (key.character >= 0x20 && key.character < 0x7f) return false;
  // The window's own fullscreen keys never reach a chosen key.
  if (key == machine::bios_key(machine::NamedKey::F11, machine::Modifier::None) ||
      key == machine::bios_key(machine::NamedKey::Enter, machine::Modifier::Alt)) {
    return false;
  }
  settings.*kMember = key;
  return true;
}

template <std::optional<machine::BiosKey> Settings::*kMember>
std::optional<std::string> write_chosen_key(const Settings& settings) {
  if (!(settings.*kMember)) return std::nullopt;
  const auto text = host::script_text({*(settings.*kMember)});
  if (!text || text->size() < 2) return std::nullopt;
  return text->substr(1, text->size() - 2);
}

bool read_opponent(Settings& settings, std::string_view text) {
  const auto choice = opponent_or_none(text);
  if (choice) settings.opponent = *choice;
  return choice.has_value();
}

// Left out while two people play, as it always was.
std::optional<std::string> write_opponent(const Settings& settings) {
  if (!settings.opponent) return std::nullopt;
  return session::opponent_text(*settings.opponent);
}

constexpr std::array<Key, 10> kKeys = {{
    {"fullscreen", "yes or no", &read_yes_no<&Settings::fullscreen>,
     &write_yes_no<&Settings::fullscreen>},
    {"window-size", "WIDTHxHEIGHT, at least 320x240", &read_size, &write_size},
    {"maximized", "yes or no", &read_yes_no<&Settings::maximized>,
     &write_yes_no<&Settings::maximized>},
    {"volume", "a whole number from 0 to 100", &read_volume, &write_volume},
    {"mute", "yes or no", &read_yes_no<&Settings::mute>, &write_yes_no<&Settings::mute>},
    {"quit-at-end", "yes or no", &read_yes_no<&Settings::quit_at_end>,
     &write_yes_no<&Settings::quit_at_end>},
    {"speak", "yes or no", &read_yes_no<&Settings::speak>, &write_speak},
    {"screenshot-key", "PrintScreen or a named key such as F12 or Alt+S, not F11 or Alt+Enter",
     &read_chosen_key<&Settings::screenshot_key, &kPrintScreen>,
     &write_chosen_key<&Settings::screenshot_key>},
    {"read-key", "ScrollLock or a named key such as F9 or Alt+R, not F11 or Alt+Enter",
     &read_chosen_key<&Settings::read_key, &kScrollLock>, &write_chosen_key<&Settings::read_key>},
    {"opponent", kOpponentTakes, &read_opponent, &write_opponent},
}};

const Key* find_key(std::string_view name) {
  for (const Key& key : kKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

constexpr std::string_view kBlank = " \t\r";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// The line as a warning may show it: short, and nothing that a terminal would obey
// (C0 and C1 controls, and bytes that a terminal of another encoding could take for
// C1 controls, are question marks).
std::string shown(std::string_view line) {
  std::string text;
  std::size_t at = 0;
  while (at < line.size() && at < kShownLine) {
    const auto read = utf8_character(line.substr(at));
    const std::size_t length = read ? read->length : 0;
    const char32_t character = read ? read->character : 0;
    const bool control = character < 0x20 || (character >= 0x7f && character <= 0x9f);
    if (length == 0 || control || at + length > kShownLine) {
      if (length != 0 && at + length > kShownLine) break;
      text += '?';
      at += length == 0 ? 1 : length;
      continue;
    }
    text += line.substr(at, length);
    at += length;
  }
  if (at < line.size()) text += "...";
  return text;
}

// Where a `key = value` line keeps its key and its value (offsets into the line).
struct KeyLine {
  std::string_view name;
  std::size_t value_begin;
  std::size_t value_end;
};

enum class LineKind { Silent, NoEquals, Setting };

// What a line holds: nothing (blank, a comment), no `=`, or a key and its value.
std::pair<LineKind, KeyLine> key_line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(kBlank);
  if (first == std::string_view::npos || line[first] == '#') return {LineKind::Silent, {}};
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {LineKind::NoEquals, {}};
  const std::size_t last = line.find_last_not_of(kBlank);
  std::size_t value_begin = line.find_first_not_of(kBlank, equals + 1);
  if (value_begin == std::string_view::npos || value_begin > last) value_begin = last + 1;
  return {LineKind::Setting,
          {trimmed(line.substr(0, equals)), value_begin, std::max(value_begin, last + 1)}};
}

// Why a line cannot be read; nothing when it was read or says nothing.
std::optional<std::string> read_line(std::string_view line, Settings& settings) {
  const auto [kind, setting] = key_line(line);
  if (kind == LineKind::Silent) return std::nullopt;
  if (kind == LineKind::NoEquals) return "not a key = value line";
  const Key* key = find_key(setting.name);
  if (key == nullptr) return "no setting is called \"" + shown(setting.name) + "\"";
  const std::string_view value =
      line.substr(setting.value_begin, setting.value_end - setting.value_begin);
  if (!key->read(settings, value)) {
    return std::string(key->name) + " takes " + std::string(key->takes);
  }
  return std::nullopt;
}

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
constexpr std::string_view kHeader =
    "# Glim-Tok's settings, written by the game when one of them changes.\n";

// The file's lines, each without its line end; a last line without one counts.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::string reason() {
  return std::strerror(errno);
}

// A settings file's text, read through its own descriptor.
struct FileText {
  std::string text;
  bool longer = false;  // than kLargestFile, of which only the whole lines are in text
  mode_t mode = 0;
};

// Why the file cannot be read as settings; ENOENT in `missing` when it does not exist.
std::variant<FileText, std::string> read_file_text(const fs::path& path, bool& missing) {
  missing = false;
  // Not blocking, so that a pipe or a device put in its place cannot hold the game.
  const int fd = host::open_to_read(path);
  if (fd < 0) {
    missing = errno == ENOENT;
    return "cannot read " + host::utf8_of(path) + ": " + reason();
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return "cannot read " + host::utf8_of(path) + ": not a plain file";
  }
  FileText file;
  file.mode = status.st_mode & 07777;
  file.text.resize(kLargestFile + 1);
  std::size_t got = 0;
  while (got < file.text.size()) {
    const ssize_t read = ::read(fd, file.text.data() + got, file.text.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  ::close(fd);
  file.text.resize(got);
  if (got > kLargestFile) {
    // Only whole lines of what fits: a cut line is none of the file's.
    file.longer = true;
    file.text.resize(kLargestFile);
    const std::size_t end = file.text.rfind('\n');
    file.text.resize(end == std::string::npos ? 0 : end + 1);
  }
  return file;
}

// The file that a save replaces: a symbolic link's target, however many links lead
// there (dotfile managers link the file from elsewhere).
fs::path link_target(fs::path path) {
  constexpr int kMostLinks = 40;
  for (int i = 0; i < kMostLinks; ++i) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// A temporary file older than this was left by a game that ended while saving: a
// save takes milliseconds.
constexpr auto kStaleAfter = std::chrono::minutes(1);

void remove_stale_temporaries(const fs::path& folder) {
  std::error_code error;
  const auto now = fs::file_time_type::clock::now();
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = host::utf8_of(entry.path().filename());
    if (name.size() != kTemporaryPattern.size() || !name.starts_with(kTemporaryPrefix)) continue;
    std::error_code status_error;
    if (!entry.is_regular_file(status_error)) continue;
    const auto written = entry.last_write_time(status_error);
    if (status_error || now - written < kStaleAfter) continue;
    fs::remove(entry.path(), status_error);
  }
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
  if (options.speak) settings.speak = *options.speak;
  if (options.opponent) settings.opponent = *options.opponent;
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
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  ReadSettings read;
  int number = 0;
  int skipped = 0;
  // Where each key was read first and last, so that a key given twice is named once.
  std::array<std::pair<int, int>, kKeys.size()> read_on{};
  for (const std::string_view line : lines_of(text)) {
    ++number;
    if (auto why = read_line(line, read.settings)) {
      ++skipped;
      if (skipped > kNamedSkips) continue;
      read.skipped.push_back(name + ":" + std::to_string(number) + ": skipped \"" +
                             shown(trimmed(line)) + "\": " + *why);
    } else if (const auto [kind, setting] = key_line(line); kind == LineKind::Setting) {
      auto& [first, last] =
          read_on[static_cast<std::size_t>(find_key(setting.name) - kKeys.data())];
      if (first == 0) first = number;
      last = number;
    }
  }
  if (skipped > kNamedSkips) {
    read.skipped.push_back(name + ": skipped " + std::to_string(skipped - kNamedSkips) +
                           " more lines that cannot be read");
  }
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const auto [first, last] = read_on[i];
    if (first == last) continue;
    read.skipped.push_back(name + ":" + std::to_string(first) + ": " + std::string(kKeys[i].name) +
                           " is given again on line " + std::to_string(last) +
                           ", whose value holds");
  }
  return read;
}

std::string edit_settings(std::string_view text, const Settings& before, const Settings& after) {
  std::string edited;
  if (text.starts_with(kByteOrderMark)) {
    edited = kByteOrderMark;
    text.remove_prefix(kByteOrderMark.size());
  }
  const std::vector<std::string_view> lines = lines_of(text);
  // The last line of each key, which is the one that a read takes.
  std::array<std::optional<std::size_t>, kKeys.size()> last_line{};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto [kind, setting] = key_line(lines[i]);
    if (kind != LineKind::Setting) continue;
    if (const Key* key = find_key(setting.name)) {
      last_line[static_cast<std::size_t>(key - kKeys.data())] = i;
    }
  }
  std::vector<std::optional<std::string>> new_values(lines.size());
  std::string appended;
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    const auto value = kKeys[k].write(after);
    if (!value || value == kKeys[k].write(before)) continue;
    if (last_line[k]) {
      new_values[*last_line[k]] = *value;
    } else {
      appended += std::string(kKeys[k].name) + " = " + *value + "\n";
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (new_values[i]) {
      const KeyLine setting = key_line(line).second;
      edited += line.substr(0, setting.value_begin);
      // A line that gave no value gets one after a space.
      if (setting.value_begin == setting.value_end &&
          !line.substr(0, setting.value_begin).ends_with(' ')) {
        edited += ' ';
      }
      edited += *new_values[i];
      edited += line.substr(setting.value_end);
    } else {
      edited += line;
    }
    // Every line keeps its line end; a last one without gets one only if keys follow.
    const bool last = i + 1 == lines.size();
    if (!last || text.ends_with('\n') || !appended.empty()) edited += '\n';
  }
  return edited + appended;
}

std::vector<std::string_view> setting_names() {
  std::vector<std::string_view> names;
  names.reserve(kKeys.size());
  for (const Key& key : kKeys) names.push_back(key.name);
  return names;
}

std::string format_settings(const Settings& settings) {
  std::string text(kHeader);
  for (const Key& key : kKeys) {
    if (auto value = key.write(settings)) text += std::string(key.name) + " = " + *value + "\n";
  }
  return text;
}

ReadSettings load_settings(const fs::path& path) {
  remove_stale_temporaries(link_target(path).parent_path());
  bool missing = false;
  auto file = read_file_text(path, missing);
  if (missing) return {};
  if (const auto* why = std::get_if<std::string>(&file)) {
    ReadSettings none;
    none.skipped.push_back(*why + "; the defaults hold");
    return none;
  }
  const FileText& read = std::get<FileText>(file);
  ReadSettings settings = parse_settings(read.text, host::utf8_of(path));
  if (read.longer) {
    settings.skipped.push_back(host::utf8_of(path) + ": longer than " +
                               std::to_string(kLargestFile / 1024) +
                               " KiB, no settings file of the game's; only its first " +
                               std::to_string(kLargestFile / 1024) + " KiB were read");
  }
  return settings;
}

std::optional<std::string> save_settings(const fs::path& path, const Settings& before,
                                         const Settings& after) {
  const fs::path target = link_target(path);
  const fs::path folder = target.parent_path();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return host::utf8_of(folder) + ": " + error.message();
  // Read again: the player or another game may have changed it since.
  bool missing = false;
  auto file = read_file_text(target, missing);
  FileText old{std::string(kHeader), false, 0600};
  if (!missing) {
    if (const auto* why = std::get_if<std::string>(&file)) return *why;
    old = std::get<FileText>(std::move(file));
    if (old.longer) {
      return host::utf8_of(target) + ": longer than " + std::to_string(kLargestFile / 1024) +
             " KiB, no settings file of the game's; left as it is";
    }
  }
  return replace_file(target, edit_settings(old.text, before, after), old.mode);
}

}  // namespace glimtok::sdl
