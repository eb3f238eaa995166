/*
 * Takes the settings path from the environment and replaces the file there through a temporary one
 * in the same folder. The temporary is written, flushed and closed before the rename. A failure
 * after its creation removes it and returns a path with the system's reason.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/sdl/settings.h"
#include "host/system/standard_streams.h"
#include "settings_file.h"

namespace glimtok::sdl {
namespace {

std::string reason() {
  return std::strerror(errno);
}

}  // namespace

const std::string_view kNoSettingsLocation = "neither XDG_CONFIG_HOME nor HOME is set";

std::optional<std::filesystem::path> settings_location() {
  return settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::optional<std::string> replace_file(const std::filesystem::path& target, std::string_view text,
                                        unsigned mode) {
  const std::filesystem::path folder = target.parent_path();
  std::string temporary = (folder / kTemporaryPattern).string();
  // mkstemp writes the chosen name over the X's, so temporary then names the real file.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return folder.string() + ": " + reason();
  const bool written = ::fchmod(fd, mode) == 0 && host::write_all(fd, text) && ::fsync(fd) == 0;
  // Read before close(), which may overwrite errno; if only close() fails, its own reason is used.
  const std::string why = written ? "" : reason();
  if (::close(fd) != 0 || !written) {
    const std::string closed = why.empty() ? reason() : why;
    ::unlink(temporary.c_str());
    return temporary + ": " + closed;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    const std::string renamed = reason();
    ::unlink(temporary.c_str());
    return target.string() + ": " + renamed;
  }
  return std::nullopt;
}

}  // namespace glimtok::sdl
