// The page's steady clock: the browser's performance.now(), which cannot fail.
// The C++ library's own asks clock_gettime and keeps a path that throws a
// system_error if it fails, which brings the error categories' messages and
// printf with it: a sixteenth of the page's download, for a branch never taken.
// The one definition in the program: the library's object is then never linked.

#include <chrono>

// Declared here, not through emscripten.h, as the call that it is: one that never throws,
// so that the clock needs no way out for an exception.
extern "C" double emscripten_get_now() noexcept;

// In the C++ library's own namespace, whichever version of it this is.
_LIBCPP_BEGIN_NAMESPACE_STD

chrono::steady_clock::time_point chrono::steady_clock::now() noexcept {
  // Milliseconds with a fraction, to the nanosecond (what is below one is nothing here).
  return time_point(duration(static_cast<duration::rep>(emscripten_get_now() * 1e6)));
}

_LIBCPP_END_NAMESPACE_STD
