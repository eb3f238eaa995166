#include "host/common/system_files.h"

namespace glimtok::host {

// The wide call: the narrow one reads the name in the old code page.
std::FILE* open_to_write(const std::filesystem::path& path) {
  return ::_wfopen(path.c_str(), L"wb");
}

}  // namespace glimtok::host
