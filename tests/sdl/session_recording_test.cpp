// A recorded session as the recorder writes it and as --watch reads it.

#include "host/sdl/session_recording.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/system/standard_streams.h"
#include "machine/bios_keys.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::sdl {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const SessionClock::time_point kStart = SessionClock::time_point(std::chrono::hours(5));

host::ScriptKey typed(char c) {
  return {machine::character_key(static_cast<std::uint8_t>(c))};
}

TEST(SessionRecorder, WritesAKeyALineWithTheWholeMillisecondsSinceTheKeyBefore) {
  const testing::ScratchFolder folder("session");
  fs::create_directories(folder.path());
  const fs::path path = folder.path() / "session.keys";
  std::string error;
  auto recorder = SessionRecorder::create(path, error);
  ASSERT_TRUE(recorder) << error;
  recorder->start(kStart);
  recorder->key(typed('1'), kStart + milliseconds(1500) + std::chrono::microseconds(700));
  // Written at once: a game killed now loses nothing.
  EXPECT_EQ(testing::ReadFile(path), "{Wait 1500}1\n");
  // The 0.7 ms left over go to the next key, so the marks add up to the session.
  recorder->key(typed('a'), kStart + milliseconds(1800));
  recorder->key({*machine::bios_key(machine::NamedKey::Up)}, kStart + milliseconds(1800));
  // Code page 437's é has no script text: left out, its time goes to the next key.
  recorder->key({{0x82, 0}}, kStart + milliseconds(2000));
  recorder->key(typed('{'), kStart + milliseconds(2100));
  recorder->key({{}, true}, kStart + milliseconds(2200));
  EXPECT_EQ(testing::ReadFile(path),
            "{Wait 1500}1\n{Wait 300}a\n{Wait 0}{Up}\n{Wait 300}{{\n{Wait 100}{CtrlBreak}\n");

  // What it wrote is a key script of the keys with their waits.
  const auto loaded = load_recording(path);
  ASSERT_TRUE((std::holds_alternative<host::CompactKeyScript>(loaded)));
  const auto keys = std::get<host::CompactKeyScript>(loaded).keys();
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].key, typed('1').key);
  EXPECT_EQ(keys[0].wait_ms, 1500u);
  EXPECT_EQ(keys[3].key, typed('{').key);
  EXPECT_EQ(keys[3].wait_ms, 300u);
  EXPECT_TRUE(keys[4].ctrl_break);
}

TEST(SessionRecorder, AFailedWriteSaysSoOnceAndEndsTheRecording) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  auto recorder = std::make_unique<SessionRecorder>(full, "/dev/full");
  recorder->start(kStart);
  ::testing::internal::CaptureStderr();
  recorder->key(typed('1'), kStart + milliseconds(10));
  recorder->key(typed('2'), kStart + milliseconds(20));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "glimtok: the recording /dev/full stopped: No space left on device\n");
}

// Eight keys recorded under a file size limit (ulimit -f) of 16 bytes, with
// the process readied as the game readies it; 0 when it gets to the end.
[[noreturn]] void record_eight_keys_within_16_bytes(const fs::path& file) {
  host::prepare_standard_streams();
  const rlimit limit{16, 16};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::string error;
  auto recorder = SessionRecorder::create(file, error);
  if (!recorder) std::_Exit(3);
  recorder->start(kStart);
  for (int i = 1; i <= 8; ++i) recorder->key(typed('1'), kStart + milliseconds(10 * i));
  recorder.reset();
  std::_Exit(0);
}

// The limit reached: the recording stops and says why, the process goes on,
// and the file ends at the last whole key. (A child of our own: the death
// test's capture of standard error is itself a file, under the same limit.)
TEST(SessionRecorder, TheFileSizeLimitStopsTheRecordingAndNotTheProcess) {
  const testing::ScratchFolder folder("session-size-limit");
  fs::create_directories(folder.path());
  const fs::path file = folder.path() / "limited.keys";
  std::array<int, 2> pipe_fds{};
  ASSERT_EQ(::pipe(pipe_fds.data()), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipe_fds[1], STDERR_FILENO);
    record_eight_keys_within_16_bytes(file);
  }
  ::close(pipe_fds[1]);
  std::string said;
  std::array<char, 256> buffer{};
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer.data(), buffer.size())) > 0;) {
    said.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "");
  EXPECT_EQ(said, "glimtok: the recording " + file.string() + " stopped: File too large\n");
  EXPECT_EQ(testing::ReadFile(file), "{Wait 10}1\n");
}

TEST(SessionRecorder, OneThatCannotBeCreatedSaysWhy) {
  std::string error;
  EXPECT_FALSE(SessionRecorder::create("/nonexistent-folder/session.keys", error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST(SessionRecorder, RefusesAnExistingFileOrLinkAndLeavesItAsItWas) {
  const testing::ScratchFolder folder("session-taken");
  fs::create_directories(folder.path());
  const fs::path kept = folder.path() / "kept.keys";
  std::ofstream(kept) << "{Wait 10}1\n";
  const fs::path link = folder.path() / "link.keys";
  fs::create_symlink(kept, link);
  const fs::path dangling = folder.path() / "dangling.keys";
  fs::create_symlink(folder.path() / "nowhere.keys", dangling);
  const struct {
    fs::path path;
    std::string why;
  } cases[] = {
      {kept, "it exists already (--record writes only a new file; --watch plays one)"},
      {link, "it is a symbolic link (--record writes only a new file)"},
      {dangling, "it is a symbolic link (--record writes only a new file)"},
      {folder.path(), "Is a directory"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(SessionRecorder::create(c.path, error)) << c.path;
    EXPECT_EQ(error, c.why) << c.path;
  }
  EXPECT_EQ(testing::ReadFile(kept), "{Wait 10}1\n");
  EXPECT_FALSE(fs::exists(folder.path() / "nowhere.keys"));
}

TEST(LoadRecording, RefusesAMalformedOrUnreadableOneInOneLine) {
  const testing::ScratchFolder folder("session");
  fs::create_directories(folder.path());
  const fs::path path = folder.path() / "bad.keys";
  std::ofstream(path) << "{Wait 10}1\n{Wait 5}{Bad}\n";
  const auto bad = load_recording(path);
  ASSERT_TRUE(std::holds_alternative<std::string>(bad));
  EXPECT_EQ(std::get<std::string>(bad),
            "cannot watch " + path.string() + ": line 2, column 9: unknown key name {Bad}");
  const auto folder_itself = load_recording(folder.path());
  ASSERT_TRUE(std::holds_alternative<std::string>(folder_itself));
  EXPECT_EQ(std::get<std::string>(folder_itself),
            "cannot read the key script " + folder.path().string() + ": it is a folder");
}

}  // namespace
}  // namespace glimtok::sdl
