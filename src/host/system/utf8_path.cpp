#include "host/system/utf8_path.h"

namespace glimtok::host {

// char8_t text is UTF-8 on every system, where a plain string is the system's own
// code page on Windows.
std::filesystem::path path_of_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace glimtok::host
