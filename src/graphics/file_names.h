#pragma once
// The names the library builds for the driver and font files it would read.

#include <string>
#include <string_view>

namespace glimtok::graphics {

// A file in the folder given to initgraph; an empty folder is the current one.
inline std::string file_in_path(std::string_view path, std::string_view file) {
  std::string name(path);
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
  name += file;
  return name;
}

}  // namespace glimtok::graphics
