#pragma once
// A folder of the running test's own, gone before and after it: ctest runs the tests
// side by side, each in a process of its own.

#include <filesystem>
#include <string_view>

namespace glimtok::testing {

class ScratchFolder {
 public:
  // Named after the prefix, the running test and the process; not created.
  explicit ScratchFolder(std::string_view prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace glimtok::testing
