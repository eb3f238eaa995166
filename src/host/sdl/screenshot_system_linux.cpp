#include "host/sdl/screenshot.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "screenshot_system.h"

namespace glimtok::sdl {
namespace {

namespace fs = std::filesystem;

// The most of user-dirs.dirs that is read: its few lines are far shorter.
constexpr std::size_t kMostUserDirsBytes = std::size_t{64} * 1024;
constexpr std::string_view kPicturesName = "XDG_PICTURES_DIR";
constexpr std::string_view kHomeName = "$HOME";

fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    return user->pw_dir;
  }
  return "/";
}

// $XDG_CONFIG_HOME/user-dirs.dirs; a relative XDG_CONFIG_HOME counts as none.
fs::path user_dirs_file(const fs::path& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path folder = config != nullptr && *config == '/' ? fs::path(config) : home / ".config";
  return folder / "user-dirs.dirs";
}

// The file's text, or nothing: only a regular file is read, so that a pipe or a
// device put there holds no one.
std::string file_text(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  std::string text;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    std::array<char, 4096> buffer{};
    while (text.size() < kMostUserDirsBytes) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      text.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return text.substr(0, kMostUserDirsBytes);
}

void skip_blanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

bool take(std::string_view& text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

// The folder that one line names, as xdg-user-dirs-update writes it:
// XDG_PICTURES_DIR="$HOME/yyy" with yyy shell-escaped, or XDG_PICTURES_DIR="/yyy".
// Any other line names none, since the file is read, not run.
std::optional<fs::path> pictures_in_line(std::string_view line, const fs::path& home) {
  skip_blanks(line);
  if (!take(line, kPicturesName)) return std::nullopt;
  skip_blanks(line);
  if (!take(line, "=")) return std::nullopt;
  skip_blanks(line);
  if (!take(line, "\"")) return std::nullopt;
  const bool below_home = take(line, kHomeName) && (line.starts_with('/') || line.starts_with('"'));
  if (!below_home && !line.starts_with('/')) return std::nullopt;
  std::string path;
  for (;;) {
    if (line.empty()) return std::nullopt;
    const char c = line.front();
    line.remove_prefix(1);
    if (c == '"') break;
    if (c == '\0') return std::nullopt;
    if (c == '\\' && !line.empty()) {
      path += line.front();
      line.remove_prefix(1);
      continue;
    }
    path += c;
  }
  if (!below_home) return fs::path(path);
  return path.empty() ? home : home / fs::path(path).relative_path();
}

// The pictures folder that user-dirs.dirs names, the last line that names one.
std::optional<fs::path> named_pictures_folder(const fs::path& home) {
  const std::string text = file_text(user_dirs_file(home));
  std::optional<fs::path> named;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (auto folder = pictures_in_line(rest.substr(0, end), home)) named = std::move(folder);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return named;
}

}  // namespace

std::tm local_time(std::time_t seconds) {
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return local;
}

fs::path screenshot_folder() {
  const fs::path home = home_folder();
  const std::optional<fs::path> pictures = named_pictures_folder(home);
  // Compared with a final separator on both, so that "/home/me/" is the home folder too:
  // the file names the home folder for a folder the person has none of.
  const bool named =
      pictures && (*pictures / "").lexically_normal() != (home / "").lexically_normal();
  return (named ? *pictures : home / "Pictures") / kScreenshotFolderName;
}

}  // namespace glimtok::sdl
