// glimtok's answers on its command line, before any window: the help, the
// version, a refused option, and a failed write of the answer.

#include <SDL_version.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/keys/key_script_file.h"
#include "host/sdl/command_line.h"
#include "support/child_process.h"
#include "support/elapsed_time.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::sdl {
namespace {

using glimtok::testing::ChildProcess;
using glimtok::testing::Environment;
using glimtok::testing::OutputTo;
using std::chrono::milliseconds;

// Starts the built glimtok as a child process and compares its exit code, standard output and
// standard error with exact expected text. run_glimtok does this in one call: it sets up an
// environment without a display, starts the child, waits at most five seconds and returns an
// Answer. The stop-signal test starts its own child, because it has to act while the program is
// still running. The codes expected here are 0 for an answer given, 1 for a failed write or a
// window that cannot open, 2 for a refusal and 255 after a stop signal.
constexpr const char* kGlimtok = GLIMTOK_PROGRAM;

// What one run left behind. exit is empty when the program had not ended within the wait, so a
// test asserts it before it reads the code.
struct Answer {
  std::optional<glimtok::testing::Exit> exit;
  std::string output;
  std::string error;
};

// Runs glimtok with no display at all, so that a run that went as far as
// opening a window would say so on standard error.
// Before the program: a command that runs it (prlimit).
Answer run_glimtok(const std::vector<std::string>& args, OutputTo output = OutputTo::Captured,
                   const std::vector<std::string>& before = {}) {
  // Declared before the child, so it is destroyed after it: the configuration folder named in the
  // environment outlasts the run.
  const glimtok::testing::ScratchFolder folder{"glimtok-command"};
  std::filesystem::create_directories(folder.path());
  // The wrapper command comes first, then the program, then its options: {"prlimit", "--as=N",
  // "--"} before {"--watch", "x"} runs prlimit --as=N -- glimtok --watch x.
  std::vector<std::string> argv = before;
  argv.push_back(kGlimtok);
  argv.insert(argv.end(), args.begin(), args.end());
  // SDL_VIDEODRIVER is cleared too, since a driver such as SDL's dummy one opens a window without
  // any display. XDG_CONFIG_HOME leads to the scratch folder, so the settings of the user who runs
  // the tests play no part.
  const Environment environment = {{"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"SDL_VIDEODRIVER", std::nullopt},
                                   {"XDG_CONFIG_HOME", folder.path().string()}};
  ChildProcess game({argv, environment, {}, output});
  Answer answer;
  // The output is collected only after this wait, so that it holds all that a finished run wrote.
  answer.exit = game.wait(milliseconds(5000));
  answer.output = game.standard_output();
  answer.error = game.standard_error();
  return answer;
}

TEST(Command, HelpWritesTheUsageOnStandardOutput) {
  for (const char* help : {"--help", "-h"}) {
    const Answer answer = run_glimtok({help});
    ASSERT_TRUE(answer.exit) << help;
    EXPECT_EQ(answer.exit->code, 0) << help;
    // The expected text comes from the same usage_text() that the host code declares, so a change
    // of the wording needs no change here.
    EXPECT_EQ(answer.output, usage_text()) << help;
    EXPECT_EQ(answer.error, "") << help;
  }
}

TEST(Command, VersionNamesGlimtokAndTheSdlInUse) {
  // SDL_GetVersion reports the library loaded at run time, not the headers compiled against. The
  // program must therefore load the same SDL as this test for the two lines to agree.
  SDL_version linked{};
  SDL_GetVersion(&linked);
  const Answer answer = run_glimtok({"--version"});
  ASSERT_TRUE(answer.exit);
  EXPECT_EQ(answer.exit->code, 0);
  EXPECT_EQ(answer.output, "glimtok 2.0\nSDL " + std::to_string(linked.major) + "." +
                               std::to_string(linked.minor) + "." + std::to_string(linked.patch) +
                               "\n");
  EXPECT_EQ(answer.error, "");
}

TEST(Command, AFailedWriteOfTheAnswerIsSaidAndEndsWith1) {
  for (const char* option : {"--help", "--version"}) {
    // Standard output goes to a device that takes no bytes, so the write fails with ENOSPC, whose
    // system text ends the expected line. The program has to notice this before it ends, or it
    // would report 0 for an answer nobody got.
    const Answer answer = run_glimtok({option}, OutputTo::FullDevice);
    ASSERT_TRUE(answer.exit) << option;
    EXPECT_EQ(answer.exit->code, 1) << option;
    // option + 2 skips the two dashes: "--help" gives "cannot write the help".
    EXPECT_EQ(answer.error, std::string("glimtok: cannot write the ") + (option + 2) +
                                ": No space left on device\n");
  }
}

// One command line that must be refused. name becomes the end of the test's name, so it has to be
// unique in the table and made of letters and digits; line is the reason alone, without the
// "glimtok: " before it or the hint after it.
struct RefusedCase {
  std::string name;
  std::vector<std::string> args;
  std::string line;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failed case instead
// of the bytes of the struct.
void PrintTo(const RefusedCase& refused, std::ostream* out) {
  *out << refused.name;
}

class RefusedCommand : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommand, SaysWhyAndWhereHelpIsAndEndsWith2BeforeAnyWindow) {
  const Answer answer = run_glimtok(GetParam().args);
  ASSERT_TRUE(answer.exit);
  EXPECT_EQ(answer.exit->code, 2);
  EXPECT_EQ(answer.output, "");
  // Two lines in all: for {"--volume=101"} the first is the program's name and the reason, the
  // second the hint about --help.
  EXPECT_EQ(answer.error, "glimtok: " + GetParam().line + "\nTry 'glimtok --help'.\n");
}

// The numbers lie just outside their ranges: 0 for 1 to 16 and 101 for 0 to 100. Values come both
// as a separate argument and after an equals sign. In the last case --help stands first and is
// valid, yet the later --mute=1 is still refused, so the whole line has to be checked before any
// answer is written.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCommand,
    ::testing::Values(
        RefusedCase{"Unknown", {"--colour"}, "unknown option --colour"},
        RefusedCase{"Argument", {"game.txt"}, "unexpected argument \"game.txt\""},
        RefusedCase{"FlagWithValue", {"--fullscreen=no"}, "--fullscreen takes no value"},
        RefusedCase{
            "Scale", {"--scale", "0"}, "--scale takes a whole number from 1 to 16, not \"0\""},
        RefusedCase{"ScaleMissing", {"--window", "--scale"}, "--scale needs a value (N)"},
        RefusedCase{
            "Volume", {"--volume=101"}, "--volume takes a whole number from 0 to 100, not \"101\""},
        RefusedCase{"Record", {"--record", ""}, "--record takes a file name, not \"\""},
        RefusedCase{"Watch", {"--watch"}, "--watch needs a value (FILE)"},
        RefusedCase{"HelpDoesNotHideARefusal", {"--help", "--mute=1"}, "--mute takes no value"}),
    [](const auto& info) { return info.param.name; });

TEST(Command, ARecordingThatCannotBeWrittenOrWatchedIsRefusedInOneLineBeforeAnyWindow) {
  const glimtok::testing::ScratchFolder folder{"glimtok-recording"};
  std::filesystem::create_directories(folder.path());
  const std::filesystem::path malformed = folder.path() / "malformed.keys";
  std::ofstream(malformed) << "{Wait 40}1\n{Wait 30}a\n{Wait 2O}d\n";
  // Nothing is created under this name. It serves as a file that cannot be read and, with "/x"
  // added, as a folder that is not there to record into.
  const std::string missing = (folder.path() / "missing.keys").string();
  // A named pipe that nobody reads.
  const std::filesystem::path fifo = folder.path() / "pipe";
  // Opening a pipe for writing waits for a reader, so a program that simply opened it to record
  // would hang here and leave the exit empty.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A recording already made, named by a slip for --watch, and a link to it.
  const std::filesystem::path made = folder.path() / "made.keys";
  // The unnamed stream closes at the end of the statement, so the text is on disk before any child
  // starts.
  std::ofstream(made) << "{Wait 40}1\n";
  const std::filesystem::path link = folder.path() / "link.keys";
  std::filesystem::create_symlink(made, link);
  const std::string exists =
      ": it exists already (--record writes only a new file; --watch plays one)";
  // In the last case the file is good to watch but is also named for --record; the run is refused
  // for the recording.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--watch", malformed.string()},
       "cannot watch " + malformed.string() +
           ": line 3, column 1: {Wait N} takes a whole number of milliseconds"},
      {{"--watch", missing},
       "cannot read the key script " + missing + ": No such file or directory"},
      {{"--watch", folder.path().string()},
       "cannot read the key script " + folder.path().string() + ": it is a folder"},
      {{"--record", folder.path().string()},
       "cannot record to " + folder.path().string() + ": Is a directory"},
      {{"--record", missing + "/x"},
       "cannot record to " + missing + "/x: No such file or directory"},
      {{"--record", fifo.string()}, "cannot record to " + fifo.string() + exists},
      {{"--record", made.string()}, "cannot record to " + made.string() + exists},
      {{"--record", link.string()},
       "cannot record to " + link.string() +
           ": it is a symbolic link (--record writes only a new file)"},
      {{"--watch", made.string(), "--record", made.string()},
       "cannot record to " + made.string() + exists},
  };
  for (const auto& c : cases) {
    const Answer answer = run_glimtok(c.args);
    ASSERT_TRUE(answer.exit) << c.line;
    EXPECT_EQ(answer.exit->code, 2) << c.line;
    EXPECT_EQ(answer.output, "");
    // Unlike a mistake in the options, these refusals end without the hint about --help, so the
    // one line is the whole of standard error.
    EXPECT_EQ(answer.error, "glimtok: " + c.line + "\n");
  }
  // Three of the cases above name this file for --record, one of them through the link. Its text
  // must still be whole, so a refusal may not come after the file has been truncated.
  EXPECT_EQ(glimtok::testing::ReadFile(made), "{Wait 40}1\n");
}

// A recording of the limit's size, one key a byte, is kept in about its own
// size again: the window's run, refused a larger address space, still opens
// it (and then finds no display).
TEST(Command, WatchOfARecordingOfTheLimitsSizeFitsInTwiceItsSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves terabytes of address space";
#endif
  const glimtok::testing::ScratchFolder folder{"glimtok-long-recording"};
  std::filesystem::create_directories(folder.path());
  const std::filesystem::path file = folder.path() / "long.keys";
  std::ofstream(file, std::ios::binary) << std::string(host::kMaxKeyScriptBytes, 'a');
  // Twice the recording, and room for the libraries and the threads of the program.
  const std::size_t address_space = 2 * host::kMaxKeyScriptBytes + (std::size_t{64} << 20);
  // prlimit sets the address space limit on itself and then becomes the program, which inherits
  // it. The "--" ends prlimit's own options. The room beyond twice the recording is 64 << 20
  // bytes, that is 64 MiB.
  const Answer answer = run_glimtok({"--watch", file.string()}, OutputTo::Captured,
                                    {"prlimit", "--as=" + std::to_string(address_space), "--"});
  ASSERT_TRUE(answer.exit);
  // 1 and not 2: the recording was accepted and the run went on to the window, where the lack of a
  // display stopped it. A recording that did not fit would end differently.
  EXPECT_EQ(answer.exit->code, 1);
  EXPECT_EQ(answer.error,
            "glimtok: the window cannot be opened: there is no display (DISPLAY and "
            "WAYLAND_DISPLAY are not set); start the game in a desktop session. The game's own "
            "report follows:\nBGI Error: Graphics not initialized (use InitGraph)\n");
}

// A named pipe to watch that no writer has opened, or one whose writer sends
// nothing, holds the game before its window; a stop signal still ends it.
struct WatchedPipeCase {
  std::string name;
  int signal;
  // With a writer that holds the pipe open and stays silent, a reader gets neither bytes nor an
  // end of file, which is another wait than the one for a first writer.
  bool writer_holds_it;
};

void PrintTo(const WatchedPipeCase& c, std::ostream* out) {
  *out << c.name;
}

class TimedWatchedPipe : public ::testing::TestWithParam<WatchedPipeCase> {};

TEST_P(TimedWatchedPipe, EndsAt255AsSoonAsAStopSignalComes) {
  const WatchedPipeCase& c = GetParam();
  const glimtok::testing::ScratchFolder folder{"glimtok-watched-pipe"};
  std::filesystem::create_directories(folder.path());
  const std::filesystem::path fifo = folder.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Environment environment = {{"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"XDG_CONFIG_HOME", folder.path().string()}};
  // Started directly, because run_glimtok returns only after its wait and gives no chance to send
  // a signal.
  ChildProcess game({{kGlimtok, "--watch", fifo.string()}, environment});
  int writer = -1;
  if (c.writer_holds_it) {
    // Opened once the game has opened its end, so that the open does not wait.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (writer < 0 && std::chrono::steady_clock::now() < give_up) {
      // With O_NONBLOCK, opening a pipe for writing fails until some process has it open for
      // reading. Success therefore also shows that the game has reached the pipe.
      writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer < 0) std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_GE(writer, 0) << "the game never opened the pipe";
  }
  // An empty result means the game is still running. The 300 ms also give it time to settle into
  // its wait before the signal comes.
  ASSERT_FALSE(game.wait(milliseconds(300))) << "ended without the signal";
  // Taken before the signal goes out, so the measured time covers its delivery as well.
  const auto sent = std::chrono::steady_clock::now();
  game.send(c.signal);
  const auto exit = game.wait(milliseconds(5000));
  // Closed only after the wait: closing earlier would give the game an end of file, and it could
  // end for that reason instead of the signal.
  if (writer >= 0) ::close(writer);
  ASSERT_TRUE(exit) << "still waiting for the pipe after the signal";
  // Code 255 with signal 0 means the program ended by its own exit. Death by the signal's default
  // action would leave the signal's number here.
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(exit->signal, 0);
  if (glimtok::testing::elapsed_time_checked()) {
    EXPECT_LT(exit->when - sent, milliseconds(100));
  }
  EXPECT_EQ(game.standard_output(), "");
  EXPECT_EQ(game.standard_error(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TimedWatchedPipe,
                         ::testing::Values(WatchedPipeCase{"SIGINT", SIGINT, false},
                                           WatchedPipeCase{"SIGTERM", SIGTERM, false},
                                           WatchedPipeCase{"SIGHUP", SIGHUP, false},
                                           WatchedPipeCase{"SIGTERMWithAQuietWriter", SIGTERM,
                                                           true}),
                         [](const auto& info) { return info.param.name; });

TEST(Command, WatchOfARecordingFromAPipeReadsItToItsEnd) {
  const glimtok::testing::ScratchFolder folder{"glimtok-watched-pipe"};
  std::filesystem::create_directories(folder.path());
  const std::filesystem::path fifo = folder.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Needs a thread of its own: on the test's thread the open would wait for a reader that is only
  // started by the next statement.
  std::thread writer([&] {
    // Blocks until the game opens its end; the malformed mark shows the whole was read.
    std::ofstream(fifo) << "{Wait 40}1\n{Wait 30}a\n{Wait x}d\n";
  });
  const Answer answer = run_glimtok({"--watch", fifo.string()});
  writer.join();
  ASSERT_TRUE(answer.exit);
  EXPECT_EQ(answer.exit->code, 2);
  EXPECT_EQ(answer.error,
            "glimtok: cannot watch " + fifo.string() +
                ": line 3, column 1: {Wait N} takes a whole number of milliseconds\n");
}

TEST(Command, WatchOfATerminalIsRefusedInOneLine) {
  int controller = -1;
  int terminal = -1;
  ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  // Kept as a string of its own, since ttyname returns a buffer that a later call may overwrite.
  // Both ends stay open during the run, so the name still leads to a terminal.
  const std::string name = ::ttyname(terminal);
  const Answer answer = run_glimtok({"--watch", name});
  ::close(terminal);
  ::close(controller);
  // Nobody types on this terminal, so a program that read it would wait until the five seconds
  // were over and leave the exit empty.
  ASSERT_TRUE(answer.exit) << "still reading the terminal";
  EXPECT_EQ(answer.exit->code, 2);
  EXPECT_EQ(answer.output, "");
  EXPECT_EQ(answer.error,
            "glimtok: cannot read the key script " + name +
                ": it is a terminal (--watch plays a recording from a file or a pipe)\n");
}

}  // namespace
}  // namespace glimtok::sdl
