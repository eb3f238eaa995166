#pragma once
// Whether a test checks elapsed wall-clock time. A test whose suite is named
// Timed... makes such checks beside the behaviour it checks; CTest gives it the
// `timing` label. A build under sanitizers runs its code several times slower,
// so there the same tests run without the label and with GLIMTOK_TESTS_UNTIMED
// set: every behaviour is checked, only its elapsed times are not.

namespace glimtok::testing {

bool elapsed_time_checked();

}  // namespace glimtok::testing
