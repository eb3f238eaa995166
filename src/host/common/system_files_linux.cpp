/*
 * Opens a file for writing bytes, emptying one already there.
 */
#include "host/common/system_files.h"

namespace glimtok::host {

std::FILE* open_to_write(const std::filesystem::path& path) {
  return std::fopen(path.c_str(), "wb");
}

}  // namespace glimtok::host
