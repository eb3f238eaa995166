// The one way the tests run a program as a process: what it is given, what it wrote,
// how it ended, and a wait that neither hangs nor spins.

#include "support/child_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>

namespace glimtok::testing {
namespace {

using std::chrono::milliseconds;

TEST(ChildProcessTest, GivesTheExitStatusAndBothStreams) {
  const Finished run = RunCommand({{"sh", "-c", "printf out; printf err >&2; exit 3"}});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.standard_output, "out");
  EXPECT_EQ(run.standard_error, "err");
}

TEST(ChildProcessTest, FeedsItsStandardInput) {
  // The members are argv, environment and standard input, in that order. Without input, cat reads
  // an empty file and ends at once.
  EXPECT_EQ(RunCommand({{"cat"}, {}, "1{F1}x\n"}).standard_output, "1{F1}x\n");
  EXPECT_EQ(RunCommand({{"cat"}}).standard_output, "");
}

TEST(ChildProcessTest, SetsAndRemovesEnvironmentVariables) {
  ::setenv("GLIMTOK_CHILD_TEST", "inherited", 1);
  // The shell's ${NAME-unset} gives the word only for a variable that does not exist, so one left
  // empty would not pass as removed.
  const Finished run = RunCommand({{"sh", "-c", "echo ${A-unset} ${GLIMTOK_CHILD_TEST-unset}"},
                                   {{"A", "set"}, {"GLIMTOK_CHILD_TEST", std::nullopt}}});
  ::unsetenv("GLIMTOK_CHILD_TEST");
  EXPECT_EQ(run.standard_output, "set unset\n");
}

TEST(ChildProcessTest, AnEndBySignalIs128AndTheSignal) {
  const Finished run = RunCommand({{"sh", "-c", "kill -TERM $$"}});
  EXPECT_EQ(run.exit_code, 128 + SIGTERM);
}

TEST(ChildProcessTest, ReadsTheLineItReports) {
  // exec lets sleep take over the shell's process and keep descriptor 3 open, so the line must be
  // returned without waiting for the end of the stream.
  ChildProcess child({{"sh", "-c", "echo 42 >&3; exec sleep 10"}, {}, {}, OutputTo::Captured, 3});
  EXPECT_EQ(child.report_line(milliseconds(5000)), "42");
}

TEST(ChildProcessTest, AWaitGivesUpAfterItsTimeAndTheChildIsKilledWithItsObject) {
  pid_t pid = -1;
  {
    ChildProcess child({{"sleep", "10"}});
    pid = child.pid();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(child.wait(milliseconds(50)).has_value());
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound catches a wait that gives up early; the upper one lies well below the 10
    // seconds of sleep.
    EXPECT_GE(waited, milliseconds(50));
    EXPECT_LT(waited, milliseconds(5000));
  }
  // Signal 0 only asks whether the process exists. A zombie would still count, so this also shows
  // that the destructor reaped the child.
  EXPECT_NE(::kill(pid, 0), 0) << "still running";
}

TEST(ChildProcessTest, AChildReapedBehindItsBackIsAnErrorNotAnEndlessWait) {
  ChildProcess child({{"true"}});
  int status = 0;
  // Reaping here takes the status away: the pidfd still reports the end, but waitpid inside wait()
  // fails with ECHILD.
  ASSERT_EQ(::waitpid(child.pid(), &status, 0), child.pid());
  EXPECT_THROW(child.wait(milliseconds(5000)), std::runtime_error);
}

TEST(ChildProcessTest, AProgramThatIsNotThereEndsWith127) {
  EXPECT_EQ(RunCommand({{"/nonexistent/program"}}).exit_code, 127);
}

}  // namespace
}  // namespace glimtok::testing
