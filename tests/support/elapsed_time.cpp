/*
 * Looks up GLIMTOK_TESTS_UNTIMED once, so later changes to it go unnoticed.
 */
#include "support/elapsed_time.h"

#include <cstdlib>

namespace glimtok::testing {

bool elapsed_time_checked() {
  static const bool checked = std::getenv("GLIMTOK_TESTS_UNTIMED") == nullptr;
  return checked;
}

}  // namespace glimtok::testing
