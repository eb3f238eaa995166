#include "host/keys/key_script_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace glimtok::host {
namespace {

std::string without_line_end(std::string text) {
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  return text;
}

}  // namespace

std::variant<std::string, ScriptReadError> read_key_script_from(int fd, const std::string& name,
                                                                int stop_fd) {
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
  // With a stop to watch, each read waits for data first, so that none blocks
  // past the stop. So does a source opened non-blocking: a named pipe that no
  // writer has opened yet reads as ended, but polls as nothing to read.
  bool wait = stop_fd >= 0 || (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
  for (;;) {
    if (wait) {
      std::array<pollfd, 2> ready = {{{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}}};
      const int count = ::poll(ready.data(), stop_fd >= 0 ? 2 : 1, -1);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return refused(std::strerror(errno));
      if (stop_fd >= 0 && (ready[1].revents & POLLIN) != 0) return ScriptReadError{{}, true};
    }
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait = true;
      continue;
    }
    if (got < 0) return refused(errno == EISDIR ? "it is a folder" : std::strerror(errno));
    if (got == 0) break;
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
