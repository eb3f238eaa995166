#pragma once
// Where a statement of the program stands, taken at the call like
// std::source_location, but on every compiler we build with.

#include <cstdint>

namespace glimtok::console {

struct StatementPlace {
  const char* file = "";
  std::uint32_t line = 0;

  static constexpr StatementPlace here(const char* file = __builtin_FILE(),
                                       std::uint32_t line = __builtin_LINE()) {
    return {file, line};
  }
};

}  // namespace glimtok::console
