/*
 * Reads a whole script into memory, from a path or from an open descriptor, and gives either its
 * text or an error ready to show. The path version only opens and closes; the reading, the size
 * limit and the trimming of the final line end happen in the descriptor version.
 */
#include "host/common/key_script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace glimtok::host {
namespace {

// Takes off one line end at most: "a\r\n" and "a\n" both give "a", while "a\n\n" keeps its first
// "\n".
std::string without_line_end(std::string text) {
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  return text;
}

}  // namespace

std::variant<std::string, ScriptReadError> read_key_script_from(int fd, const std::string& name) {
  const auto refused = [&](std::string_view why) {
    return ScriptReadError{"cannot read the key script " + name + ": " + std::string(why)};
  };
  struct stat status {};
  const bool known = ::fstat(fd, &status) == 0;
  if (known && S_ISDIR(status.st_mode)) return refused("it is a folder");
  std::string text;
  // A file's size is known: the text then grows in place, never copied to a larger buffer.
  if (known && S_ISREG(status.st_mode) && status.st_size > 0) {
    text.reserve(std::min(static_cast<std::size_t>(status.st_size), kMaxKeyScriptBytes) + 1);
  }
  std::array<char, 65536> chunk;
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    // A signal came before any byte was read: try again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refused(errno == EISDIR ? "it is a folder" : std::strerror(errno));
    if (got == 0) break;
    // Checked before appending, so that the limit also holds for a pipe, whose size is unknown
    // beforehand.
    if (text.size() + static_cast<std::size_t>(got) > kMaxKeyScriptBytes) {
      return refused("it is larger than " + std::to_string(kMaxKeyScriptBytes >> 20) + " MiB");
    }
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return without_line_end(std::move(text));
}

std::variant<std::string, ScriptReadError> read_key_script_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return ScriptReadError{"cannot read the key script " + path + ": " + std::strerror(errno)};
  auto script = read_key_script_from(fd, path);
  ::close(fd);
  return script;
}

}  // namespace glimtok::host
