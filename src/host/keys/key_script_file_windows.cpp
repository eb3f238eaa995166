#include "host/keys/key_script_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "host/system/utf8_path.h"

namespace glimtok::host {
namespace {

std::string without_line_end(std::string text) {
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  return text;
}

}  // namespace

// Windows' descriptors cannot be polled: each read blocks until there is data or
// the end, and the stop descriptor is not watched (a window closed during a read
// from a pipe ends the process all the same).
std::variant<std::string, ScriptReadError> read_key_script_from(int fd, const std::string& name,
                                                                int /*stop_fd*/) {
  const auto refused = [&](std::string_view why) {
    return ScriptReadError{"cannot read the key script " + name + ": " + std::string(why)};
  };
  ::_setmode(fd, _O_BINARY);
  struct _stat64 status {};
  const bool known = ::_fstat64(fd, &status) == 0;
  if (known && (status.st_mode & _S_IFMT) == _S_IFDIR) return refused("it is a folder");
  std::string text;
  if (known && (status.st_mode & _S_IFMT) == _S_IFREG && status.st_size > 0) {
    text.reserve(std::min(static_cast<std::size_t>(status.st_size), kMaxKeyScriptBytes) + 1);
  }
  std::array<char, 65536> chunk;
  for (;;) {
    const int got = ::_read(fd, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refused(std::strerror(errno));
    if (got == 0) break;
    if (text.size() + static_cast<std::size_t>(got) > kMaxKeyScriptBytes) {
      return refused("it is larger than " + std::to_string(kMaxKeyScriptBytes >> 20) + " MiB");
    }
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return without_line_end(std::move(text));
}

std::variant<std::string, ScriptReadError> read_key_script_file(const std::string& path) {
  const std::filesystem::path file = path_of_utf8(path);
  std::error_code ignored;
  // Windows refuses to open a folder as "permission denied", which would mislead.
  if (std::filesystem::is_directory(file, ignored)) {
    return ScriptReadError{"cannot read the key script " + path + ": it is a folder"};
  }
  const int fd = ::_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0)
    return ScriptReadError{"cannot read the key script " + path + ": " + std::strerror(errno)};
  auto script = read_key_script_from(fd, path);
  ::_close(fd);
  return script;
}

}  // namespace glimtok::host
