/*
 * Gives the process a compose table for ASCII characters when the user has none of their own. The
 * constructor puts the text in a file in memory and points the environment variable at it; the
 * destructor takes both away. The object must therefore stand from before the table is looked up
 * until it has been read.
 */
#include "host/sdl/compose_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/system/standard_streams.h"

namespace glimtok::sdl {

constexpr char kVariable[] = "XCOMPOSEFILE";

const std::string_view kAsciiComposeTable = R"(# The compose sequences that give an ASCII character.
<dead_tilde> <space> : "~"
<dead_tilde> <dead_tilde> : "~"
<dead_acute> <space> : "'"
<dead_grave> <space> : "`"
<dead_grave> <dead_grave> : "`"
<dead_circumflex> <space> : "^"
<dead_circumflex> <dead_circumflex> : "^"
<dead_diaeresis> <space> : "\""
<dead_belowcomma> <space> : ","
<dead_belowcomma> <dead_belowcomma> : ","
<dead_currency> <S> : "$"
<dead_stroke> <space> : "/"
<dead_stroke> <dead_stroke> : "/"
<Multi_key> <minus> <space> : "~"
<Multi_key> <space> <minus> : "~"
<Multi_key> <greater> <space> : "^"
<Multi_key> <space> <greater> : "^"
<Multi_key> <plus> <plus> : "#"
<Multi_key> <A> <T> : "@"
<Multi_key> <parenleft> <parenleft> : "["
<Multi_key> <parenright> <parenright> : "]"
<Multi_key> <slash> <slash> : "\\"
<Multi_key> <slash> <less> : "\\"
<Multi_key> <less> <slash> : "\\"
<Multi_key> <parenleft> <minus> : "{"
<Multi_key> <minus> <parenleft> : "{"
<Multi_key> <parenright> <minus> : "}"
<Multi_key> <minus> <parenright> : "}"
<Multi_key> <slash> <asciicircum> : "|"
<Multi_key> <asciicircum> <slash> : "|"
<Multi_key> <V> <L> : "|"
<Multi_key> <L> <V> : "|"
<Multi_key> <v> <l> : "|"
<Multi_key> <l> <v> : "|"
<Multi_key> <L> <T> : "<"
<Multi_key> <l> <t> : "<"
<Multi_key> <G> <T> : ">"
<Multi_key> <g> <t> : ">"
)";

AsciiComposeTable::AsciiComposeTable(const char* home) {
  // A variable already set, even to nothing, is left as it is.
  if (std::getenv(kVariable) != nullptr) return;
  std::error_code error;
  // With the error argument a failed check counts as no file instead of throwing.
  if (home != nullptr && *home != '\0' &&
      std::filesystem::exists(std::filesystem::path(home) / ".XCompose", error)) {
    return;
  }
#if defined(__linux__)
  // A file of the process's own, gone with it: nothing to install or clean up.
  descriptor_ = ::memfd_create("glimtok-compose", MFD_CLOEXEC);
  if (descriptor_ < 0) return;
  if (!host::write_all(descriptor_, kAsciiComposeTable)) {
    ::close(descriptor_);
    descriptor_ = -1;
    return;
  }
  // Opening this path opens the file anew from its first byte, though the descriptor itself stands
  // at the end after the write.
  const std::string path = "/proc/self/fd/" + std::to_string(descriptor_);
  ::setenv(kVariable, path.c_str(), 1);
#endif
}

AsciiComposeTable::~AsciiComposeTable() {
  // A negative descriptor means that the variable was not set here, so it is not removed.
  if (descriptor_ < 0) return;
  ::unsetenv(kVariable);
  ::close(descriptor_);
}

}  // namespace glimtok::sdl
