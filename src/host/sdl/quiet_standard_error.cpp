#include "host/sdl/quiet_standard_error.h"

#include <unistd.h>

#include <mutex>

#include "host/system/standard_streams.h"
#include "quiet_standard_error_system.h"

namespace glimtok::sdl {
namespace {

// Whether standard error is closed to the libraries, and where it went before: kept
// across threads, since the audio device opens on a thread of its own and the window on
// the main one, and either may be made and ended on different threads.
struct Closing {
  std::mutex mutex;
  int living = 0;  // the QuietStandardErrors that live
  int saved = -1;  // where descriptor 2 went before the first of them
};

Closing& closing() {
  static Closing state;
  return state;
}

}  // namespace

QuietStandardError::QuietStandardError() {
  Closing& state = closing();
  const std::lock_guard lock(state.mutex);
  if (state.living++ == 0) state.saved = point_standard_error_at_null();
}

QuietStandardError::~QuietStandardError() {
  Closing& state = closing();
  const std::lock_guard lock(state.mutex);
  if (--state.living == 0 && state.saved >= 0) {
    give_standard_error_back(state.saved);
    state.saved = -1;
  }
}

void write_standard_error(std::string_view text) {
  Closing& state = closing();
  const std::lock_guard lock(state.mutex);
  host::write_all(state.saved >= 0 ? state.saved : STDERR_FILENO, text);
}

}  // namespace glimtok::sdl
