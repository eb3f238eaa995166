/*
 * Works out a path under the test temporary folder and clears it at both ends of the object's
 * life.
 */
#include "support/scratch_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace glimtok::testing {

ScratchFolder::ScratchFolder(std::string_view prefix) {
  // Null outside a running test, so the object must be made inside one.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "-" + test->name();
  // The slashes in parameterised test names would otherwise nest folders.
  std::ranges::replace_if(
      name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
  path_ = std::filesystem::path(::testing::TempDir()) /
          (std::string(prefix) + "-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(path_);
}

ScratchFolder::~ScratchFolder() {
  // With an error code, remove_all reports failure without throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace glimtok::testing
