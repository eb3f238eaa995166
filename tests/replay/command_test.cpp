// glimtok-replay as a command: its exit status, its standard output and error,
// and the record it writes with --out.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "host/files/text_dump.h"
#include "host/replay/command_line.h"
#include "host/replay/replay.h"
#include "machine/display.h"
#include "support/child_process.h"
#include "support/farewell.h"
#include "support/file_text.h"
#include "support/png_reading.h"
#include "support/replay_run.h"
#include "support/scratch_folder.h"

namespace glimtok::replay {
namespace {

namespace fs = std::filesystem;
using glimtok::testing::Finished;
using glimtok::testing::kFarewellOutput;
using glimtok::testing::LinesOf;
using glimtok::testing::OutputTo;
using glimtok::testing::ReadFile;
using glimtok::testing::ScratchFolder;
using ::testing::Eq;
using ::testing::Matcher;
using ::testing::StartsWith;

// glimtok-replay with these arguments, run as a shell would.
Finished run_replay_process(const std::vector<std::string>& args,
                            OutputTo output = OutputTo::Captured,
                            const std::string& standard_input = "") {
  // The binary's path comes first as argv[0] and the arguments follow as separate elements, so a
  // space or a brace in a script needs no quoting.
  std::vector<std::string> argv = {GLIMTOK_REPLAY_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return glimtok::testing::RunCommand({argv, {}, standard_input, output});
}

// An address space far beyond what a run needs, and far below the machine's memory.
constexpr const char* kAddressSpaceLimit = "--as=536870912";

// AddressSanitizer reserves terabytes of address space for its shadow memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAllowed = false;
#else
constexpr bool kLimitAllowed = true;
#endif

// The same with standard input opened from a path and, where the build allows it, the
// address space limited, so that a program that reads without end fails rather than
// takes the machine's memory.
Finished run_replay_process_reading(const std::vector<std::string>& args,
                                    const std::filesystem::path& input_path) {
  std::vector<std::string> argv = {GLIMTOK_REPLAY_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  // Puts prlimit in front of the binary, giving prlimit --as=536870912 -- BINARY ARGS. The double
  // dash ends prlimit's own options, so that those of glimtok-replay are left to it. The limit is
  // 512 MiB.
  if (kLimitAllowed) argv.insert(argv.begin(), {"prlimit", kAddressSpaceLimit, "--"});
  // The empty third field is the standard input text. Here the input comes from the path in the
  // last field instead, which lets a case name a device or a folder.
  return glimtok::testing::RunCommand({argv, {}, {}, OutputTo::Captured, {}, input_path});
}

// The error's place is two groups of four upper-case hexadecimal digits. The line end belongs to
// the pattern, and regex_match must cover the whole stream, so a second line on standard error
// fails the match.
const std::regex kRuntimeError("Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n");

// The names in a folder, without their paths, sorted because a directory iterator promises no
// order. The tests compare the whole list, so an unexpected extra file fails them as a missing one
// does.
std::vector<std::string> file_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

// What a run with these arguments writes and how it ends.
struct RunCase {
  // Becomes the suffix of the test's name through the generator at the instantiation, so it must
  // be unique there and hold nothing but letters and digits.
  std::string name;
  std::vector<std::string> args;
  int exit_code;
  // A matcher rather than a string, so that the help case can check just how the usage begins
  // while the others demand the exact text with Eq.
  Matcher<const std::string&> standard_output;
  Matcher<const std::string&> standard_error;
};

// googletest finds this by argument-dependent lookup and prints the name in its reports in place
// of the struct's raw bytes.
void PrintTo(const RunCase& c, std::ostream* out) {
  *out << c.name;
}

class ReplayCommandRun : public ::testing::TestWithParam<RunCase> {};

// The three checks are EXPECTs, so a wrong exit status still shows both streams, which usually
// tell why the run ended as it did.
TEST_P(ReplayCommandRun, EndsWithItsStatusAndWritesItsStreams) {
  const Finished run = run_replay_process(GetParam().args);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
  EXPECT_THAT(run.standard_output, GetParam().standard_output);
  EXPECT_THAT(run.standard_error, GetParam().standard_error);
}

// Shared by the two ways of having no graphics: --no-graphics, and --no-graphics-after 0, which
// lets no opening succeed. Both must give this same report and status 1.
const std::string kNoGraphics = "BGI Error: Graphics not initialized (use InitGraph)\n";

// The cases cover each way of ending: 0 for the farewell, the help and the version, 1 for the
// program's own report, 2 for a script that is refused, 3 for one that runs out and 255 for
// Ctrl-Break. Columns count from 1, so in abcdef{Foo} six keys come before the bad name at column
// 7.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReplayCommandRun,
    ::testing::Values(
        RunCase{"TheProgramsFarewellAndStatus", {"x"}, 0, Eq(kFarewellOutput), Eq("")},
        RunCase{"ARefusedFontIsTheProgramsReportAndStatus",
                {"--refuse-font", "Triplex", "x"},
                1,
                Eq(""),
                Eq("\nTriplex font : Invalid font file ()\n")},
        RunCase{"NoGraphicsIsTheProgramsReportAndStatus",
                {"--no-graphics", "x"},
                1,
                Eq(""),
                Eq(kNoGraphics)},
        RunCase{"NoGraphicsAfterNoOpeningIsTheSame",
                {"--no-graphics-after", "0", "x"},
                1,
                Eq(""),
                Eq(kNoGraphics)},
        RunCase{"AScriptThatRunsOutEndsWithThree",
                {"a"},
                3,
                Eq(""),
                Eq(std::string(glimtok::testing::kScriptEndedLine))},
        RunCase{"CtrlBreakEndsWith255", {"{CtrlBreak}"}, 255, Eq(""), Eq("^C\n")},
        RunCase{"AMalformedScriptIsRefusedWithItsLineAndColumn",
                {"abcdef{Foo}"},
                2,
                Eq(""),
                Eq("glimtok-replay: key script: line 1, column 7: unknown key name {Foo}\n")},
        RunCase{"HelpShowsTheUsage", {"--help"}, 0, StartsWith("usage: glimtok-replay"), Eq("")},
        RunCase{"VersionNamesTheToolAndItsVersion",
                {"--version"},
                0,
                Eq("glimtok-replay " GLIMTOK_VERSION "\n"),
                Eq("")},
        // The computer answers A with N and D with J, so I is Player One's last
        // circle; the next x says farewell.
        RunCase{"TheComputerAtASeatPlaysTheMatch",
                {"--opponent", "two:perfect", "1adix"},
                0,
                Eq(kFarewellOutput),
                Eq("")},
        RunCase{"ACasualComputerTakesASeed",
                {"--opponent=one:casual", "--seed", "18446744073709551615", "1x"},
                3,
                Eq(""),
                Eq(std::string(glimtok::testing::kScriptEndedLine))},
        // "-x" types "-" and then "x": the menu ignores the first and says farewell at the second.
        RunCase{"AScriptAfterADoubleDashMayBeginWithADash",
                {"--", "-x"},
                0,
                Eq(kFarewellOutput),
                Eq("")},
        RunCase{"AnUnreadableScriptFileIsRefused",
                {"@/nonexistent/keys"},
                2,
                Eq(""),
                Eq("glimtok-replay: cannot read the key script /nonexistent/keys: No such file or "
                   "directory\n")}),
    [](const auto& info) { return info.param.name; });

struct UnreadableCase {
  std::string name;
  std::string keys;   // the KEYS argument
  std::string input;  // standard input's path
  // Follows "cannot read the key script " in the expected line, so it holds the path or the words
  // "from standard input", then a colon and the reason.
  std::string why;    // the end of the line on standard error
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
  *out << c.name;
}

class UnreadableScriptTest : public ::testing::TestWithParam<UnreadableCase> {};

// Every case goes through the address-space limit where the build allows it. An endless source
// must therefore be refused by its size, and a reader that kept on growing its buffer would end
// with some other status or message.
TEST_P(UnreadableScriptTest, IsRefusedWithTheReasonAndTwo) {
  const Finished run = run_replay_process_reading({GetParam().keys}, GetParam().input);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error,
            "glimtok-replay: cannot read the key script " + GetParam().why + "\n");
}

// Opening /proc/self/mem or a folder can succeed although the read then fails, so these cases
// reach errors that a missing file does not. Those with - as the script take the same kinds of
// source through standard input, and there the message names no path.
INSTANTIATE_TEST_SUITE_P(
    Sources, UnreadableScriptTest,
    ::testing::Values(
        UnreadableCase{"ReadError", "@/proc/self/mem", "/dev/null",
                       "/proc/self/mem: Input/output error"},
        UnreadableCase{"Folder", "@/tmp", "/dev/null", "/tmp: it is a folder"},
        UnreadableCase{"FolderAsInput", "-", "/tmp", "from standard input: it is a folder"},
        UnreadableCase{"Endless", "@/dev/zero", "/dev/null", "/dev/zero: it is larger than 64 MiB"},
        UnreadableCase{"EndlessInput", "-", "/dev/zero",
                       "from standard input: it is larger than 64 MiB"}),
    [](const auto& info) { return info.param.name; });

// The limit itself is still allowed: one tab and kMaxKeyScriptBytes - 1 letters make exactly
// kMaxKeyScriptBytes. A refusal for size would say "cannot read the key script", whereas the
// expected line comes from the parser.
TEST(ReplayCommandTest, AScriptOfTheLimitsSizeIsRead) {
  ScratchFolder folder{"glimtok-replay"};
  fs::create_directories(folder.path());
  const fs::path file = folder.path() / "keys";
  // Read whole, so that the parser sees it and refuses its first character.
  std::ofstream(file, std::ios::binary) << '\t' << std::string(kMaxKeyScriptBytes - 1, 'q');
  const Finished run = run_replay_process_reading({"@" + file.string()}, "/dev/null");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(
      run.standard_error,
      "glimtok-replay: key script: line 1, column 1: character 0x09 is not a printable key\n");
}

TEST(ReplayCommandTest, AnUnknownNameOfMegabytesIsShownByItsFirst40Characters) {
  ScratchFolder folder{"glimtok-replay"};
  fs::create_directories(folder.path());
  const fs::path file = folder.path() / "keys";
  // With its braces the file is 50,000,002 bytes, below the 67,108,864 of 64 MiB, so the script is
  // read and the parser meets the name. The message must then cut it to 40 letters and three dots,
  // not repeat megabytes on standard error.
  std::ofstream(file, std::ios::binary) << '{' << std::string(50'000'000, 'n') << '}';
  const Finished run = run_replay_process({"@" + file.string()});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.standard_error, "glimtok-replay: key script: line 1, column 1: unknown key name {" +
                                    std::string(40, 'n') + "...}\n");
}

TEST(ReplayCommandTest, HelpThatCannotBeWrittenEndsWithOne) {
  // Standard output goes to a device that is full, so the usage fails to be written. The status is
  // then 1, not the 0 of a help that was shown, and the reason goes to standard error.
  const Finished run = run_replay_process({"--help"}, OutputTo::FullDevice);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error,
            "glimtok-replay: cannot write the usage: No space left on device\n");
}

// The program's own report when every write to standard output fails: the farewell's
// first line, and so its place, is the same however the write came to fail.
std::string failed_farewell_error() {
  ReplayOptions options;
  // std::get throws if the parser returned an error instead of keys, so a script that no longer
  // parses fails the calling test at once.
  options.keys = std::get<std::vector<host::ScriptKey>>(host::parse_key_script("x"));
  std::string error;
  // The returned value tells the run whether the write succeeded. Returning error_stream accepts
  // what goes to standard error, which is collected, and fails each write to standard output.
  options.on_write = [&](bool error_stream, std::string_view bytes) {
    if (error_stream) error += bytes;
    return error_stream;
  };
  EXPECT_EQ(run_replay(options).exit_code, 101);
  return error;
}

struct FailedOutputCase {
  std::string name;
  OutputTo output;
  bool record;  // with --out, whose files must not take standard output's place
};

void PrintTo(const FailedOutputCase& c, std::ostream* out) {
  *out << c.name;
}

class FailedOutputTest : public ::testing::TestWithParam<FailedOutputCase> {};

// Two checks on the same line: the pattern fixes its form, and the comparison with an in-process
// run fixes the address as well. A failure met at a different write would pass the first and could
// fail the second.
TEST_P(FailedOutputTest, IsARuntimeErrorOnStandardErrorAndExit101) {
  ScratchFolder folder{"glimtok-replay"};
  const fs::path out = folder.path() / "record";
  std::vector<std::string> args = {"x"};
  // The option and its folder go in front of the script, giving --out DIR x. Without a record the
  // arguments are just x.
  if (GetParam().record) args.insert(args.begin(), {"--out", out.string()});
  const Finished run = run_replay_process(args, GetParam().output);
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_TRUE(std::regex_match(run.standard_error, kRuntimeError)) << run.standard_error;
  EXPECT_EQ(run.standard_error, failed_farewell_error());
  if (GetParam().record) {
    // Nothing sounded, and the farewell went nowhere else.
    EXPECT_EQ(ReadFile(out / "speaker.log"), "");
    // A WAV file's header takes 44 bytes, so this size means that no samples follow it. Farewell
    // text written into the record's file by mistake would make it larger.
    EXPECT_EQ(fs::file_size(out / "speaker.wav"), 44u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedOutputTest,
    ::testing::Values(FailedOutputCase{"FullDevice", OutputTo::FullDevice, false},
                      FailedOutputCase{"ClosedPipe", OutputTo::ClosedPipe, false},
                      FailedOutputCase{"Closed", OutputTo::Closed, false},
                      FailedOutputCase{"FullDeviceWithRecord", OutputTo::FullDevice, true},
                      FailedOutputCase{"ClosedPipeWithRecord", OutputTo::ClosedPipe, true},
                      FailedOutputCase{"ClosedWithRecord", OutputTo::Closed, true}),
    [](const auto& info) { return info.param.name; });

TEST(ReplayCommandTest, GraphicsThatFailToReopenAfterThePoemEndWithOne) {
  // The poem's lines reach standard output; the opening after it fails, and the
  // clearviewport that follows reports it.
  const Finished run = run_replay_process({"--no-graphics-after", "1", "2px"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.standard_error, "BGI Error: Graphics not initialized (use InitGraph)\n");
  // The same keys without the x stop while the poem is showing, so this output is what the failed
  // run should have written by then. The two assertions rule out a comparison of two empty strings
  // and a run that ended for another reason.
  const ReplayResult poem = glimtok::testing::RunScript("2p");
  ASSERT_TRUE(poem.script_ended);
  ASSERT_FALSE(poem.standard_output.empty());
  EXPECT_EQ(run.standard_output, poem.standard_output);
}

struct UsageCase {
  std::vector<std::string> args;
  // The middle part of the expected text: the test adds the tool's name in front and the hint
  // about --help on the line after it.
  std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.args);
}

// The cases have no names, so googletest numbers them, and PrintTo shows the arguments beside the
// number.
class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

// As glimtok's: the reason and where the usage is, not the whole usage.
TEST_P(UsageErrorTest, SaysWhyAndWhereTheUsageIsAndEndsWithTwo) {
  const Finished run = run_replay_process(GetParam().args);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error,
            "glimtok-replay: " + GetParam().message + "\nTry 'glimtok-replay --help'.\n");
}

// A value option takes the next argument whatever it looks like, so --seed -1 is refused as a bad
// number, not as an unknown option. An option at the end of the line has no value at all, while
// --seed= has an empty one, and the messages differ. 18446744073709551616 is one more than the
// largest 64-bit unsigned number.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrorTest,
    ::testing::Values(
        UsageCase{{}, "no key script given"}, UsageCase{{"--no-graphics"}, "no key script given"},
        UsageCase{{"--bogus", "x"}, "unknown option --bogus"},
        UsageCase{{"-x"}, "unknown option -x"},
        UsageCase{{"x", "y"}, "one key script only, but another came: y"},
        UsageCase{{"x", "--out"}, "--out needs a value (DIR)"},
        UsageCase{{"--refuse-font"}, "--refuse-font needs a value (NAME)"},
        UsageCase{{"--refuse-driver"}, "--refuse-driver needs a value (NAME)"},
        UsageCase{{"--no-graphics-after"}, "--no-graphics-after needs a value (N)"},
        UsageCase{{"--no-graphics-after", "one", "x"},
                  "--no-graphics-after takes a number of openings, not \"one\""},
        UsageCase{{"--no-graphics-after", "-1", "x"},
                  "--no-graphics-after takes a number of openings, not \"-1\""},
        UsageCase{{"--refuse-font", "Bold", "x"},
                  "--refuse-font takes Gothic, SansSerif, Small or Triplex, not \"Bold\""},
        UsageCase{{"--refuse-driver", "ATT", "x"},
                  "--refuse-driver takes AT&T, CGA, EGA-VGA, Hercules or PC-3270, not \"ATT\""},
        UsageCase{{"--opponent", "two", "x"},
                  "--opponent takes SEAT:LEVEL (one or two, perfect or casual), not \"two\""},
        UsageCase{{"--opponent", "none", "x"},
                  "--opponent takes SEAT:LEVEL (one or two, perfect or casual), not \"none\""},
        UsageCase{{"--opponent"}, "--opponent needs a value (SEAT:LEVEL)"},
        UsageCase{{"--seed", "-1", "x"},
                  "--seed takes a whole number from 0 to 18446744073709551615, not \"-1\""},
        UsageCase{{"--seed", "18446744073709551616", "x"},
                  "--seed takes a whole number from 0 to 18446744073709551615, not "
                  "\"18446744073709551616\""},
        UsageCase{{"--seed=", "x"},
                  "--seed takes a whole number from 0 to 18446744073709551615, not \"\""}));

struct SourceCase {
  std::string contents;
  int exit_code;
  std::string standard_error;
};

void PrintTo(const SourceCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.contents);
}

class ScriptSourceTest : public ::testing::TestWithParam<SourceCase> {};

// Runs the same contents twice, once fed to standard input with - and once from a file with @, and
// expects the same result from both. The error text names neither source, which is why one
// expected string serves the two runs.
TEST_P(ScriptSourceTest, StandardInputAndAFileGiveTheScript) {
  ScratchFolder folder{"glimtok-replay"};
  fs::create_directories(folder.path());
  const fs::path file = folder.path() / "keys";
  // Binary mode keeps the bytes as given, so the cases with a carriage return test what they say.
  // The temporary stream closes at the end of this statement, before the command reads the file.
  std::ofstream(file, std::ios::binary) << GetParam().contents;
  for (const Finished& run : {run_replay_process({"-"}, OutputTo::Captured, GetParam().contents),
                              run_replay_process({"@" + file.string()})}) {
    EXPECT_EQ(run.exit_code, GetParam().exit_code);
    EXPECT_EQ(run.standard_error, GetParam().standard_error);
    // Only a script that gets as far as the farewell writes to standard output. A refused one, or
    // one that runs out at once as the empty script does, must leave it empty.
    EXPECT_EQ(run.standard_output, GetParam().exit_code == 0 ? kFarewellOutput : "");
  }
}

// Line ends type nothing, so that a recording may hold a key a line; an error names its line.
INSTANTIATE_TEST_SUITE_P(
    Sources, ScriptSourceTest,
    ::testing::Values(
        SourceCase{"x", 0, ""}, SourceCase{"x\n", 0, ""}, SourceCase{"ab{F1}x\r\n", 0, ""},
        SourceCase{"x\n\n", 0, ""}, SourceCase{"a\nx\n", 0, ""},
        SourceCase{"{Wait 20}1\r\n{Wait 300}x\r\n{Wait 5}x\r\n", 0, ""},
        SourceCase{"{Wait 20}1\n{Wait 300}x\n{Wait 5}{Foo}\n", 2,
                   "glimtok-replay: key script: line 3, column 9: unknown key name {Foo}\n"},
        SourceCase{"1\n{Wait 3s}x\n", 2,
                   "glimtok-replay: key script: line 2, column 1: {Wait N} takes a whole number of "
                   "milliseconds\n"},
        SourceCase{"", 3, "glimtok-replay: key script ended\n"}));

class RecordTest : public ::testing::Test {
 protected:
  // Must stay declared before out, whose initialiser calls folder.path(): members are initialised
  // in the order of their declaration.
  ScratchFolder folder{"glimtok-replay"};
  // Two levels that do not exist yet, with a space in the last name, so each test that gives this
  // path to --out also checks that the command creates the missing folders.
  fs::path out = folder.path() / "made" / "on demand";
};

// The script 3axx gives five snapshots: one for each of its four keys, and one for the delay after
// the a, which takes its place in the same numbering as 0003. The list is compared whole, so it
// also shows that no graphics snapshot has a .txt or .attr beside it.
TEST_F(RecordTest, HoldsTheSnapshotsInSequenceAndTheFinalScreen) {
  const Finished run = run_replay_process({"--out", out.string(), "3axx"});
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(file_names(out),
            (std::vector<std::string>{
                "0001-key.png", "0001-key.said", "0002-key.png", "0002-key.said", "0003-delay.png",
                "0003-delay.said", "0004-key.png", "0004-key.said", "0005-key.png", "0005-key.said",
                "final.attr", "final.png", "final.said", "final.txt", "said.log", "speaker.log",
                "speaker.wav", "told.log"}));
  for (std::string name :
       {"0001-key.png", "0002-key.png", "0003-delay.png", "0004-key.png", "0005-key.png"}) {
    const auto picture = glimtok::testing::ReadPng(out / name);
    ASSERT_TRUE(picture.has_value()) << name;
    EXPECT_EQ(picture->width, 320) << name;
    EXPECT_EQ(picture->height, 200) << name;
    // Each pixel must be one of the graphics palette's colours, which shows that the PNG keeps
    // them exact. The ASSERT stops at the first stray pixel, as a wrong picture could otherwise
    // report 64,000 of them.
    for (std::uint32_t pixel : picture->rgb) {
      ASSERT_NE(std::ranges::find(machine::kGraphicsPalette, pixel),
                machine::kGraphicsPalette.end())
          << name << ": " << std::hex << pixel;
    }
  }
  const auto final_picture = glimtok::testing::ReadPng(out / "final.png");
  ASSERT_TRUE(final_picture.has_value());
  // The farewell is on the text screen, whose picture is 640 pixels wide where the graphics
  // screen's is 320. Both are 200 high.
  EXPECT_EQ(final_picture->width, 640);
  EXPECT_EQ(final_picture->height, 200);
}

TEST_F(RecordTest, TakesItsFolderAfterAnEqualsSignAsWell) {
  const Finished run = run_replay_process({"--out=" + out.string(), "3axx"});
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(file_names(out),
            (std::vector<std::string>{
                "0001-key.png", "0001-key.said", "0002-key.png", "0002-key.said", "0003-delay.png",
                "0003-delay.said", "0004-key.png", "0004-key.said", "0005-key.png", "0005-key.said",
                "final.attr", "final.png", "final.said", "final.txt", "said.log", "speaker.log",
                "speaker.wav", "told.log"}));
}

// Runs one script through the command and again inside the test process, then renders the
// in-process screens and compares them pixel by pixel with the PNG files. This relies on a run
// giving the same screens each time for the same keys.
TEST_F(RecordTest, SnapshotsAreTheScreensAsTheyStood) {
  ASSERT_EQ(run_replay_process({"--out", out.string(), "3axx"}).exit_code, 0);
  const ReplayResult in_process = glimtok::testing::RunScript("3axx");
  ASSERT_EQ(in_process.snapshots.size(), 5u);
  // In the order of the snapshots, so that the file at position i belongs to
  // in_process.snapshots[i]. The size is asserted just above, which keeps the index below within
  // range.
  const std::array<std::string, 5> names = {"0001-key.png", "0002-key.png", "0003-delay.png",
                                            "0004-key.png", "0005-key.png"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto picture = glimtok::testing::ReadPng(out / names[i]);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->rgb, machine::render_picture(in_process.snapshots[i].video).rgb) << names[i];
  }
  // The board of practice mode differs from the title, and the shaded row from the bare board.
  EXPECT_NE(glimtok::testing::ReadPng(out / names[0])->rgb,
            glimtok::testing::ReadPng(out / names[1])->rgb);
  EXPECT_NE(glimtok::testing::ReadPng(out / names[1])->rgb,
            glimtok::testing::ReadPng(out / names[2])->rgb);
  const auto final_picture = glimtok::testing::ReadPng(out / "final.png");
  ASSERT_TRUE(final_picture.has_value());
  EXPECT_EQ(final_picture->rgb, machine::render_picture(in_process.final_screen.video).rgb);
}

TEST_F(RecordTest, TextScreenIsBesideItsPicture) {
  ASSERT_EQ(run_replay_process({"--out", out.string(), "x"}).exit_code, 0);
  const std::vector<std::string> text = LinesOf(ReadFile(out / "final.txt"));
  ASSERT_EQ(text.size(), 25u);
  // The rows are written at their full width, with the spaces at the end kept, so that a column in
  // the file is the same column on the screen.
  for (const std::string& line : text) EXPECT_EQ(line.size(), 80u);
  EXPECT_TRUE(text[0].starts_with("Thanks for playing GlimTok!!! "));
  EXPECT_TRUE(text[2].starts_with("There`s more to come"));
  EXPECT_EQ(text[3], std::string(80, ' '));

  const std::vector<std::string> attributes = LinesOf(ReadFile(out / "final.attr"));
  ASSERT_EQ(attributes.size(), 25u);
  // Each of the 80 cells is two hexadecimal digits, with a single space between cells and none at
  // the end: 80 * 3 - 1 = 239 characters. The cell at column c therefore starts at 3 * c.
  for (const std::string& line : attributes) EXPECT_EQ(line.size(), 80u * 3 - 1);
  EXPECT_TRUE(attributes[0].starts_with("0C 0C 0C"));
  EXPECT_EQ(attributes[0].substr(3 * 28, 6), "0C 07 ");  // the line is 29 characters long
  EXPECT_TRUE(attributes[1].starts_with("0A 0A"));
  EXPECT_TRUE(attributes[24].starts_with("07 07"));
  // A snapshot in graphics mode has no text beside it.
  EXPECT_FALSE(fs::exists(out / "0001-key.txt"));
  // The first snapshot is taken in graphics mode, so it must have neither of the two text files.
  EXPECT_FALSE(fs::exists(out / "0001-key.attr"));
}

TEST_F(RecordTest, EveryTextScreenSnapshotHasItsTextBeside) {
  // The credits screen's P shows the poem on the text screen until X.
  ASSERT_EQ(run_replay_process({"--out", out.string(), "2pxxx"}).exit_code, 0);
  int text_screens = 0;
  for (const std::string& name : file_names(out)) {
    if (!name.ends_with(".png")) continue;
    const auto picture = glimtok::testing::ReadPng(out / name);
    ASSERT_TRUE(picture.has_value()) << name;
    const std::string stem = name.substr(0, name.size() - 4);
    // The width tells the mode from the picture alone: 640 for the text screen and 320 for
    // graphics. The existence checks then demand the text files in the first case and their
    // absence in the second.
    const bool text_mode = picture->width == 640;
    EXPECT_EQ(picture->width, text_mode ? 640 : 320) << name;
    EXPECT_EQ(picture->height, 200) << name;
    EXPECT_EQ(fs::exists(out / (stem + ".txt")), text_mode) << name;
    EXPECT_EQ(fs::exists(out / (stem + ".attr")), text_mode) << name;
    // The final screen is left out of the count. It is there in every record, so counting it could
    // hide a run in which no snapshot caught the poem.
    if (!text_mode || stem == "final") continue;
    ++text_screens;
    const std::vector<std::string> text = LinesOf(ReadFile(out / (stem + ".txt")));
    const std::vector<std::string> attributes = LinesOf(ReadFile(out / (stem + ".attr")));
    ASSERT_EQ(text.size(), 25u) << name;
    ASSERT_EQ(attributes.size(), 25u) << name;
    for (int row = 0; row < 25; ++row) {
      EXPECT_EQ(text[row].size(), 80u) << name << " row " << row;
      // One pair of digits and then 79 more, each with a space before it, make the 80 cells of a
      // row.
      EXPECT_TRUE(std::regex_match(attributes[row], std::regex("[0-9A-F]{2}( [0-9A-F]{2}){79}")))
          << name << " row " << row;
    }
  }
  // Without this the test would pass on a record with no text screen snapshots at all, as the
  // checks inside the loop would not be reached.
  EXPECT_GT(text_screens, 0);
}

// The record of a match against the computer holds its moves: its click, and
// the same screens as the keys of both seats typed.
TEST_F(RecordTest, HoldsTheComputersMoves) {
  const fs::path typed = folder.path() / "typed";
  const Finished run =
      run_replay_process({"--out", out.string(), "--opponent", "one:casual", "--seed", "7", "1x"});
  // The script runs out during the match, which gives status 3. The record is written all the same
  // and is what the rest of the test reads.
  ASSERT_EQ(run.exit_code, 3) << run.standard_error;
  // One click in the whole run, for the computer's opening move. The x that follows adds none.
  EXPECT_EQ(ReadFile(out / "speaker.log"), "0 tone 50\n0 delay 50\n50 stop\n");
  // Seed 7's opening, found once: the screens are those of the same keys typed.
  const std::vector<std::string> names = file_names(out);
  bool matched = false;
  // Tries the fifteen keys a to o as the opening typed by hand and stops at the first whose record
  // agrees. This avoids fixing in the test which move the seed leads to.
  for (char opening = 'a'; opening <= 'o' && !matched; ++opening) {
    // Clears the record of the previous attempt, so that the names compared next come from this
    // opening alone.
    fs::remove_all(typed);
    run_replay_process({"--out", typed.string(), std::string("1") + opening + "x"});
    // The names are compared first, so that the picture files read below are known to exist in
    // both folders. Once matched is false the loop opens no more files for this opening.
    matched = file_names(typed) == names;
    for (const std::string& name : names) {
      if (matched && name.ends_with(".png")) {
        matched = ReadFile(typed / name) == ReadFile(out / name);
      }
    }
  }
  EXPECT_TRUE(matched) << "no opening move gives the computer's screens";
  // The same seed, the same match.
  const fs::path again = folder.path() / "again";
  // Repeats the seeded run into a folder of its own. Equal names show the same sequence of keys
  // and delays, and the picture after them shows that the same opening was played.
  run_replay_process({"--out", again.string(), "--opponent", "one:casual", "--seed", "7", "1x"});
  ASSERT_EQ(file_names(again), names);
  // The person's turn after the computer's opening.
  EXPECT_EQ(ReadFile(again / "0004-key.png"), ReadFile(out / "0004-key.png"));
}

TEST_F(RecordTest, SpeakerLogAndWaveHoldTheClick) {
  ASSERT_EQ(run_replay_process({"--out", out.string(), "3axx"}).exit_code, 0);
  // Each line begins with the virtual time in milliseconds: the tone starts at 0, the delay begins
  // at the same moment, and the stop comes at 50 once it is over.
  EXPECT_EQ(ReadFile(out / "speaker.log"), "0 tone 50\n0 delay 50\n50 stop\n");
  const std::string wav = ReadFile(out / "speaker.wav");
  ASSERT_GE(wav.size(), 44u);
  // Reads a little-endian number of four bytes. The bytes 44 AC 00 00 give 0x44 + 0xAC * 256 =
  // 44100. The cast to uint8_t must come before the widening, as a char may be signed and a byte
  // above 0x7F would otherwise fill the upper bits with ones.
  auto u32 = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(wav[at])) | std::uint32_t(std::uint8_t(wav[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(wav[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(wav[at + 3])) << 24;
  };
  auto u16 = [&](std::size_t at) { return u32(at) & 0xFFFF; };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  // In the WAV header, offset 20 holds the format, where 1 is plain PCM, offset 22 the number of
  // channels, 24 the sample rate and 34 the bits of a sample. The data chunk begins at 36, with
  // its size at 40.
  EXPECT_EQ(u16(20), 1u);
  EXPECT_EQ(u16(22), 1u);
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u16(34), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  // The run lasts 50 virtual ms, all of it the click: 2205 samples, none of them silent.
  EXPECT_EQ(u32(40), 2205u * 2);
  ASSERT_EQ(wav.size(), 44u + 2205 * 2);
  for (std::size_t i = 44; i < wav.size(); i += 2) {
    ASSERT_NE(u16(i), 0u) << "sample " << (i - 44) / 2;
  }
}

// The x at the menu says farewell without a sound. Both files must still be there, the log with no
// bytes and the wave with its header and no samples.
TEST_F(RecordTest, ARunWithoutSoundHasAnEmptyLogAndWave) {
  ASSERT_EQ(run_replay_process({"--out", out.string(), "x"}).exit_code, 0);
  EXPECT_EQ(ReadFile(out / "speaker.log"), "");
  EXPECT_EQ(fs::file_size(out / "speaker.wav"), 44u);
}

TEST_F(RecordTest, ReplacesAnEarlierRecordButNothingElse) {
  fs::create_directories(out);
  // Leftovers of a longer run. The first three have numbers or kinds that the new run does not
  // write, so overwriting alone would leave them behind; they must be removed.
  for (std::string name : {"0009-key.png", "0010-delay.txt", "0011-key.said", "final.attr",
                           "speaker.log", "said.log", "told.log"}) {
    std::ofstream(out / name) << "old";
  }
  std::ofstream(out / "notes.txt") << "mine";
  // Begins with a number as a snapshot does, but "holiday" is no kind of snapshot, so the file
  // must survive. It also shares its number with the new 0001-key.png.
  std::ofstream(out / "0001-holiday.png") << "mine";
  ASSERT_EQ(run_replay_process({"--out", out.string(), "x"}).exit_code, 0);
  // The old numbered files are gone and the two files put there by hand remain among the new
  // record's.
  EXPECT_EQ(file_names(out), (std::vector<std::string>{
                                 "0001-holiday.png", "0001-key.png", "0001-key.said", "final.attr",
                                 "final.png", "final.said", "final.txt", "notes.txt", "said.log",
                                 "speaker.log", "speaker.wav", "told.log"}));
  EXPECT_EQ(ReadFile(out / "notes.txt"), "mine");
}

TEST_F(RecordTest, IsWrittenWhenTheScriptRunsOut) {
  // The read that finds no key left takes no snapshot: it never completes.
  const Finished run = run_replay_process({"--out", out.string(), "3a"});
  EXPECT_EQ(run.exit_code, 3);
  // Two keys and one delay make three snapshots. The run stops in graphics mode, so the final
  // screen has no .txt or .attr here, unlike that of a run that reaches the farewell.
  EXPECT_EQ(file_names(out), (std::vector<std::string>{
                                 "0001-key.png", "0001-key.said", "0002-key.png", "0002-key.said",
                                 "0003-delay.png", "0003-delay.said", "final.png", "final.said",
                                 "said.log", "speaker.log", "speaker.wav", "told.log"}));
  EXPECT_EQ(fs::file_size(out / "speaker.wav"), 44u + 2205 * 2);
}

TEST_F(RecordTest, AFolderThatCannotBeMadeIsRefused) {
  fs::create_directories(folder.path());
  // An ordinary file stands where the folder should be, so the folder cannot be created. This
  // holds for root too, which a test based on permissions would not.
  std::ofstream(folder.path() / "a file") << "x";
  const Finished run = run_replay_process({"--out", (folder.path() / "a file").string(), "x"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_TRUE(run.standard_error.starts_with("glimtok-replay: cannot create "))
      << run.standard_error;
  // The script x would print the farewell, so empty output shows that the refusal comes before
  // anything of the run is written.
  EXPECT_EQ(run.standard_output, "");
}

// The file size limit (ulimit -f) met by the first snapshot: said, as a full
// disk is, not a death by SIGXFSZ; the cut file is not left behind.
TEST(ReplayCommandTest, TheFileSizeLimitIsSaidAndEndsWithFour) {
  ScratchFolder folder{"glimtok-replay"};
  const fs::path out = folder.path() / "record";
  // prlimit sets the limit of 2000 bytes for the command alone, leaving the test process free of
  // it.
  const Finished run = glimtok::testing::RunCommand(
      {{"prlimit", "--fsize=2000", "--", GLIMTOK_REPLAY_BINARY, "--out", out.string(), "1adi"}});
  EXPECT_EQ(run.exit_code, 4) << run.standard_error;
  std::smatch line;
  // The script 1adi runs out, so both lines are expected, the script's end before the record's
  // failure. The failed record decides the status: 4, where the script's end alone would give 3.
  ASSERT_TRUE(std::regex_match(run.standard_error, line,
                               std::regex("glimtok-replay: key script ended\n"
                                          "glimtok-replay: record: (.*): File too large\n")))
      << run.standard_error;
  EXPECT_EQ(fs::path(line[1].str()), out / "0001-key.png");
  EXPECT_FALSE(fs::exists(line[1].str()));
}

// A record folder on a file system of 48 KiB of its own, which the poem's
// text screens fill.
class FullDiskRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, but TearDown still
    // follows, hence the mounted_ flag.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root, as in CI";
    fs::create_directories(folder.path());
    if (::mount("tmpfs", folder.path().c_str(), "tmpfs", 0, "size=48k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    // Set only once the mount has succeeded, so that TearDown does not try to unmount a folder
    // that was never mounted.
    mounted_ = true;
  }
  void TearDown() override {
    // MNT_DETACH takes the mount out of the tree even if something still has it open. TearDown
    // runs before the fixture's members are destroyed, so folder is a plain folder again by then.
    if (mounted_) ::umount2(folder.path().c_str(), MNT_DETACH);
  }

  ScratchFolder folder{"glimtok-replay"};
  bool mounted_ = false;
};

TEST_F(FullDiskRecordTest, StopsAtTheFirstFailedWriteLeavesOnlyWholeSnapshotsAndEndsWithFour) {
  // The four visits to the poem, 2px each, write text screens until the disk is full. The match
  // and the farewell after them show that the run itself goes on to its end.
  const std::string script = "2px2px2px2px3abcdefghijklmnoqxx";
  const fs::path out = folder.path() / "record";
  const Finished run = run_replay_process({"--out", out.string(), script});
  // The reference for everything below: the same keys without a record, so the full disk has no
  // part in its screens or its output.
  const ReplayResult in_process = glimtok::testing::RunScript(script);
  ASSERT_EQ(in_process.exit_code, 0);

  EXPECT_EQ(run.exit_code, 4);
  // The failed record must not cost the program any of its own output.
  EXPECT_EQ(run.standard_output, in_process.standard_output);
  std::smatch line;
  ASSERT_TRUE(
      std::regex_match(run.standard_error, line,
                       std::regex("glimtok-replay: record: (.*): No space left on device\n")))
      << run.standard_error;
  // The path named in the error line. It should lie directly in the record folder, and its cut
  // file must have been removed.
  const fs::path failed = line[1].str();
  EXPECT_EQ(failed.parent_path(), out);
  EXPECT_FALSE(fs::exists(failed));

  // The snapshots before the failed one, each whole and as the run saw it; nothing after it.
  std::vector<std::string> whole;
  bool failed_seen = false;
  for (std::size_t i = 0; i < in_process.snapshots.size() && !failed_seen; ++i) {
    const Snapshot& snapshot = in_process.snapshots[i];
    std::array<char, 32> stem{};
    // Rebuilds the name the command gives a snapshot. File numbers start at 1, so index 0 with a
    // key gives 0001-key.
    std::snprintf(stem.data(), stem.size(), "%04zu-%s", i + 1,
                  snapshot.kind == SnapshotKind::Key ? "key" : "delay");
    // The order matters below: the picture is at 0, the text and attributes at 1 and 2 in text
    // mode, and the .said file last in either mode.
    std::vector<std::string> names = {std::string(stem.data()) + ".png"};
    const bool text_mode = snapshot.video.mode == machine::VideoMode::Text80x25;
    if (text_mode) {
      names.push_back(std::string(stem.data()) + ".txt");
      names.push_back(std::string(stem.data()) + ".attr");
    }
    names.push_back(std::string(stem.data()) + ".said");
    // The failed file may be any of the snapshot's files. The loop ends here without adding its
    // names to whole, so even the files of this snapshot that had been written before the failure
    // must be gone.
    failed_seen = std::ranges::find(names, failed.filename().string()) != names.end();
    if (failed_seen) break;
    const auto picture = glimtok::testing::ReadPng(out / names[0]);
    ASSERT_TRUE(picture.has_value()) << names[0];
    EXPECT_EQ(picture->rgb, machine::render_picture(snapshot.video).rgb) << names[0];
    if (text_mode) {
      EXPECT_EQ(ReadFile(out / names[1]), files::text_dump(snapshot.video)) << names[1];
      EXPECT_EQ(ReadFile(out / names[2]), files::attribute_dump(snapshot.video)) << names[2];
    }
    std::string said;
    // One line for each text said, in order. A snapshot at which nothing was said expects an empty
    // file.
    for (const auto& text : snapshot.said) said += text.words + "\n";
    EXPECT_EQ(ReadFile(out / names.back()), said) << names.back();
    whole.insert(whole.end(), names.begin(), names.end());
  }
  // If no snapshot's names include the failed file, the disk filled at another point, for instance
  // while the final screen or a log was written, and the comparison below would mean nothing.
  ASSERT_TRUE(failed_seen) << "the failed file is no snapshot's: " << failed;
  std::ranges::sort(whole);
  // Sorted as file_names sorts, the two lists must be equal. This also rules out later snapshots,
  // the final screen and the logs, since writing stops at the first failure.
  EXPECT_EQ(file_names(out), whole);
}

}  // namespace
}  // namespace glimtok::replay
