#pragma once
// Key scripts read from a file or a descriptor, for the replay tool's script
// and the window's recordings alike.

#include <cstddef>
#include <string>
#include <variant>

namespace glimtok::host {

// A recording of a long evening is a few hundred kilobytes; a script beyond
// this is refused rather than read.
inline constexpr std::size_t kMaxKeyScriptBytes = std::size_t{64} << 20;

struct ScriptReadError {
  std::string message;   // "cannot read the key script NAME: why"; empty when stopped
  bool stopped = false;  // the stop descriptor became readable first
};

// Reads to the end, but never more than the limit, so that an endless source
// (/dev/zero) is refused before it fills the memory; a folder is refused too.
// One line end at the end (as an editor or echo leaves it) is not part of the script.
// `fd` may be non-blocking (a pipe that no writer has opened yet); while the
// read waits, `stop_fd` (when not -1) becoming readable ends it, stopped.
std::variant<std::string, ScriptReadError> read_key_script_from(int fd, const std::string& name,
                                                                int stop_fd = -1);

// The same for the file at `path`.
std::variant<std::string, ScriptReadError> read_key_script_file(const std::string& path);

}  // namespace glimtok::host
