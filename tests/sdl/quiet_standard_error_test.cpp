// Standard error closed to the libraries while they start, and our own lines that still
// reach it, from any thread.

#include "host/sdl/quiet_standard_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::sdl {
namespace {

namespace fs = std::filesystem;

// Descriptor 2 into a file for the test's length.
class StandardErrorInAFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch_.path());
    saved_ = ::dup(STDERR_FILENO);
    const int file = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
  }
  void TearDown() override {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  // A line written straight to descriptor 2, as the libraries write.
  static void library_line(const std::string& text) {
    (void)!::write(STDERR_FILENO, text.data(), text.size());
  }
  std::string written() const { return testing::ReadFile(file_); }

  const testing::ScratchFolder scratch_{"quiet-stderr"};
  const fs::path file_ = scratch_.path() / "stderr";
  int saved_ = -1;
};

TEST_F(StandardErrorInAFile, KeepsTheLibrariesLinesOutAndOursIn) {
  library_line("before\n");
  {
    const QuietStandardError quiet;
    library_line("a driver's failure\n");
    write_standard_error("ours, meanwhile\n");
  }
  library_line("after\n");
  EXPECT_EQ(written(), "before\nours, meanwhile\nafter\n");
}

// The audio device opens on a thread of its own while the window may open on the main
// one; either may end on another thread than the one it began on.
TEST_F(StandardErrorInAFile, OverlappingOnTwoThreadsGivesItBackOnceBothEnd) {
  std::optional<QuietStandardError> window;
  std::optional<QuietStandardError> audio;
  window.emplace();
  std::thread([&] { audio.emplace(); }).join();
  window.reset();
  library_line("while the audio device opens\n");
  std::thread([] { write_standard_error("ours from the speech thread\n"); }).join();
  std::thread([&] { audio.reset(); }).join();
  library_line("after both\n");
  EXPECT_EQ(written(), "ours from the speech thread\nafter both\n");
}

}  // namespace
}  // namespace glimtok::sdl
