#include "host/sdl/session_recording.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "host/keys/key_script_file.h"
#include "host/sdl/quiet_standard_error.h"
#include "host/system/standard_streams.h"
#include "host/system/system_files.h"
#include "host/system/utf8_path.h"

namespace glimtok::sdl {
namespace {

// Why a name that --record would create is taken.
std::string what_is_in_the_way(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (!error && std::filesystem::is_directory(status)) return std::strerror(EISDIR);
  if (!error && std::filesystem::is_symlink(status)) {
    return "it is a symbolic link (--record writes only a new file)";
  }
  return "it exists already (--record writes only a new file; --watch plays one)";
}

}  // namespace

std::unique_ptr<SessionRecorder> SessionRecorder::create(const std::filesystem::path& path,
                                                         std::string& error) {
  // Only a new file: an existing one may be a recording that a slip for
  // --watch would destroy, and a link may point anywhere.
  const int fd = host::create_new(path);
  if (fd < 0) {
    error = errno == EEXIST ? what_is_in_the_way(path) : std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<SessionRecorder>(new SessionRecorder(fd, path));
}

SessionRecorder::~SessionRecorder() {
  ::close(fd_);
}

void SessionRecorder::key(const host::ScriptKey& key, SessionClock::time_point pressed) {
  if (failed_) return;
  const std::optional<std::string> text = host::script_text(key);
  if (!text) return;
  // Whole milliseconds from one written key to the next; the remainder is
  // carried, so that the marks add up to the session's length.
  const auto wait = std::chrono::floor<std::chrono::milliseconds>(std::max(pressed, last_) - last_);
  last_ += wait;
  const std::string line = host::wait_text(static_cast<std::uint32_t>(std::min<std::int64_t>(
                               wait.count(), std::numeric_limits<std::uint32_t>::max()))) +
                           *text + "\n";
  if (host::write_all(fd_, line)) {
    kept_ += line.size();
    return;
  }
  failed_ = true;
  const std::string why = std::strerror(errno);
  // A full disk or the size limit may have taken a part of the line: the file
  // ends at the last whole key, so that --watch plays it.
  if (::ftruncate(fd_, static_cast<off_t>(kept_)) != 0) {
    // Not a file that can be cut (a device): what was written stays.
  }
  write_standard_error("glimtok: the recording " + host::utf8_of(path_) + " stopped: " + why +
                       "\n");
}

std::variant<host::CompactKeyScript, std::string> load_recording(const std::filesystem::path& path,
                                                                 int stop_fd) {
  const std::string name = host::utf8_of(path);
  const auto refused = [&](std::string_view why) {
    return "cannot read the key script " + name + ": " + std::string(why);
  };
  // Not blocking: opening a named pipe waits for its writer, which may never come.
  const int fd = host::open_to_read(path);
  if (fd < 0) return refused(std::strerror(errno));
  if (::isatty(fd) == 1) {
    ::close(fd);
    return refused("it is a terminal (--watch plays a recording from a file or a pipe)");
  }
  auto text = host::read_key_script_from(fd, name, stop_fd);
  ::close(fd);
  if (auto* error = std::get_if<host::ScriptReadError>(&text)) return error->message;
  auto keys = host::parse_compact_key_script(std::get<std::string>(text));
  if (auto* error = std::get_if<host::ScriptError>(&keys)) {
    return "cannot watch " + name + ": " + host::error_text(*error);
  }
  return std::get<host::CompactKeyScript>(std::move(keys));
}

}  // namespace glimtok::sdl
