// How the replay host drives the program: when keys are typed, when snapshots
// are taken, the virtual clock, the speaker events and the end of the script.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "host/replay/replay.h"
#include "host/replay/replay_host.h"
#include "support/replay_run.h"
#include "support/screen_compare.h"

namespace glimtok::replay {
namespace {

using glimtok::testing::RunScript;
using glimtok::testing::SamePixels;

// The part of a snapshot that the sequence tests compare: why it was taken and when, without the
// picture.
struct Moment {
  SnapshotKind kind;
  std::uint64_t virtual_ms;
  friend bool operator==(const Moment&, const Moment&) = default;
};

std::ostream& operator<<(std::ostream& out, const Moment& moment) {
  // Indexed by the enumerator's value, so the names must keep the order of SnapshotKind. A failed
  // comparison then prints moments such as "delay@50".
  constexpr std::array<const char*, 3> kNames = {"key", "delay", "final"};
  return out << kNames[static_cast<int>(moment.kind)] << "@" << moment.virtual_ms;
}

std::vector<Moment> moments(const std::vector<Snapshot>& snapshots) {
  std::vector<Moment> out;
  for (const Snapshot& snapshot : snapshots) out.push_back({snapshot.kind, snapshot.virtual_ms});
  return out;
}

constexpr Moment key(std::uint64_t ms) {
  return {SnapshotKind::Key, ms};
}
constexpr Moment delay(std::uint64_t ms) {
  return {SnapshotKind::Delay, ms};
}

// A script with the snapshots it must give, the virtual time at the end of the run and the exit
// code.
struct SequenceCase {
  std::string_view script;
  std::vector<Moment> snapshots;
  std::uint64_t final_ms;
  int exit_code;
};

// PrintToString puts the script in quotes, so that the empty one still shows in a test's name.
void PrintTo(const SequenceCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.script);
}

class SnapshotSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SnapshotSequenceTest, OneAtEachKeyReadAndAtEachDelaysStart) {
  const ReplayResult result = RunScript(GetParam().script);
  // Take "3axx": "3" and "a" are read at 0, the click's delay starts at 0 and moves the clock to
  // 50, and both x's are read there. {F1} accounts for two key reads, hence three snapshots for
  // "{F1}x". The read that finds the script empty leaves no snapshot: "a" gives one, "" none.
  EXPECT_EQ(moments(result.snapshots), GetParam().snapshots);
  EXPECT_EQ(result.final_screen.kind, SnapshotKind::Final);
  EXPECT_EQ(result.final_screen.virtual_ms, GetParam().final_ms);
  EXPECT_EQ(result.exit_code, GetParam().exit_code);
}

// Practice mode ("3") shades a row on a letter with a 50 ms click; x leaves it, then the menu.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SnapshotSequenceTest,
    ::testing::Values(
        SequenceCase{"x", {key(0)}, 0, 0}, SequenceCase{"{F1}x", {key(0), key(0), key(0)}, 0, 0},
        SequenceCase{"3axx", {key(0), key(0), delay(0), key(50), key(50)}, 50, 0},
        SequenceCase{
            "3abxx", {key(0), key(0), delay(0), key(50), delay(50), key(100), key(100)}, 100, 0},
        SequenceCase{"", {}, 0, 3}, SequenceCase{"a", {key(0)}, 0, 3}));

class PacedSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// At their pace (--pace), keys come when their waits say, counted from one key's
// moment to the next as --watch types them: a key read waits on the clock
// for its key, and a key that comes during a delay is read at its end.
TEST_P(PacedSequenceTest, KeysComeAfterTheirWaits) {
  ReplayOptions options;
  options.pace = true;
  const ReplayResult result = RunScript(GetParam().script, options);
  EXPECT_EQ(moments(result.snapshots), GetParam().snapshots);
  EXPECT_EQ(result.final_screen.virtual_ms, GetParam().final_ms);
  EXPECT_EQ(result.exit_code, GetParam().exit_code);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, PacedSequenceTest,
    ::testing::Values(SequenceCase{"{Wait 1000}3\n{Wait 500}a\n{Wait 200}x\n{Wait 300}x",
                                   {key(1000), key(1500), delay(1500), key(1700), key(2000)},
                                   2000,
                                   0},
                      // x comes 20 ms into the 50 ms click, the second x with it.
                      SequenceCase{"{Wait 1000}3{Wait 500}a{Wait 20}x{Wait 0}x",
                                   {key(1000), key(1500), delay(1500), key(1550), key(1550)},
                                   1550,
                                   0},
                      // Ctrl+Break during the click acts at the read after it.
                      SequenceCase{"{Wait 100}3{Wait 100}a{Wait 10}{CtrlBreak}",
                                   {key(100), key(200), delay(200)},
                                   250,
                                   255},
                      SequenceCase{"{Wait 100}3", {key(100)}, 100, 3},
                      // Without waits, as a script typed at once.
                      SequenceCase{"3axx", {key(0), key(0), delay(0), key(50), key(50)}, 50, 0}));

TEST(ReplayHostTest, PacedSpeakerEventsIncludeTheWaits) {
  ReplayOptions options;
  options.pace = true;
  const ReplayResult result = RunScript("{Wait 700}3{Wait 300}a{Wait 400}b{Wait 5}xx", options);
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(result.speaker),
            (std::vector<std::string>{"1000 tone 50", "1000 delay 50", "1050 stop", "1400 tone 50",
                                      "1400 delay 50", "1450 stop"}));
}

TEST(ReplayHostTest, SpeakerEventsFollowTheVirtualClock) {
  const ReplayResult result = RunScript("3abxx");
  // The last number of a tone is its frequency in hertz, that of a delay its length in
  // milliseconds; here both happen to be 50. The second tone starts in the same millisecond as the
  // first one's stop, so the order of the list matters as well as the times.
  const std::vector<SpeakerEvent> expected = {
      {SpeakerEvent::Kind::Tone, 0, 50},   {SpeakerEvent::Kind::Delay, 0, 50},
      {SpeakerEvent::Kind::Stop, 50, 0},   {SpeakerEvent::Kind::Tone, 50, 50},
      {SpeakerEvent::Kind::Delay, 50, 50}, {SpeakerEvent::Kind::Stop, 100, 0},
  };
  EXPECT_EQ(result.speaker, expected);
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(result.speaker),
            (std::vector<std::string>{"0 tone 50", "0 delay 50", "50 stop", "50 tone 50",
                                      "50 delay 50", "100 stop"}));
}

TEST(ReplayHostTest, AKeyTypedDuringACueWaitsForIt) {
  // Ctrl+Break is pressed once "a" has been read, before the click: the click still
  // plays to its end, and the program stops at its next key read.
  const ReplayResult result = RunScript("3a{CtrlBreak}x");
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.standard_error, "^C\n");
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(result.speaker),
            (std::vector<std::string>{"0 tone 50", "0 delay 50", "50 stop"}));
  // The read that meets Ctrl+Break leaves no snapshot: there is no key(50), although the click has
  // moved the clock to 50.
  EXPECT_EQ(moments(result.snapshots), (std::vector<Moment>{key(0), key(0), delay(0)}));
}

// Waits of 49 days each run past the end of the session's clock, 292 years on, within
// 2,148 keys: the keys after that come at its last moment, in their order.
TEST(ReplayHostTest, PacedWaitsBeyondTheClocksEndComeAtItsLastMoment) {
  std::string script;
  for (int i = 0; i < 2200; ++i) script += "{Wait 4294967295}a";
  script += "{Wait 10}3{Wait 10}x{Wait 10}x";
  ReplayOptions options;
  options.pace = true;
  options.snapshots = false;
  options.on_snapshot = [](const Snapshot&) {};
  const ReplayResult result = RunScript(script, options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.final_screen.virtual_ms,
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::duration::max())
                                           .count()));
}

class ScriptEndTest : public ::testing::TestWithParam<std::string_view> {};

TEST_P(ScriptEndTest, EndsWithThreeAndSaysSo) {
  const ReplayResult result = RunScript(GetParam());
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_TRUE(result.script_ended);
  EXPECT_EQ(result.standard_error, "glimtok-replay: key script ended\n");
  EXPECT_EQ(result.standard_output, "");
}

// The script runs out at the first read, at the title after a key that does nothing there, after a
// named key, and inside practice mode once the click is over.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptEndTest, ::testing::Values("", "a", "{F1}", "3a"));

TEST(ReplayHostTest, ARunThatEndsNormallyDidNotRunOutOfKeys) {
  // The x leaves the program at the title, so "abc" is never read; keys left over do not count as
  // a script that ended.
  const ReplayResult result = RunScript("xabc");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.script_ended);
}

// Runs one script twice, first collecting in the result and then through callbacks. With a
// callback set, the matching field of the result stays empty, and the callback must get the same
// things in the same order.
TEST(ReplayHostTest, CallbacksReceiveWhatTheResultWouldHold) {
  const ReplayResult kept = RunScript("3axx");
  ReplayOptions options;
  std::vector<Snapshot> snapshots;
  std::vector<SpeakerEvent> events;
  std::string output;
  options.on_snapshot = [&](const Snapshot& snapshot) { snapshots.push_back(snapshot); };
  options.on_speaker = [&](const SpeakerEvent& event) { events.push_back(event); };
  options.on_write = [&](bool error_stream, std::string_view bytes) {
    if (!error_stream) output += bytes;
    // The return value tells the host whether the write succeeded.
    return true;
  };
  const ReplayResult passed = RunScript("3axx", options);
  EXPECT_TRUE(passed.snapshots.empty());
  EXPECT_TRUE(passed.speaker.empty());
  EXPECT_EQ(passed.standard_output, "");
  EXPECT_EQ(events, kept.speaker);
  EXPECT_EQ(output, kept.standard_output);
  // Moments hold no pixels, so the pictures are compared separately below. Stopping here on a
  // difference also keeps the loop from indexing past the end of the shorter list.
  ASSERT_EQ(moments(snapshots), moments(kept.snapshots));
  for (std::size_t i = 0; i < snapshots.size(); ++i) {
    EXPECT_TRUE(SamePixels(snapshots[i].video.pixels, kept.snapshots[i].video.pixels))
        << "snapshot " << i;
  }
}

TEST(ReplayHostTest, AFailedWriteToStandardOutputIsARuntimeError) {
  ReplayOptions options;
  std::string error;
  options.on_write = [&](bool error_stream, std::string_view bytes) {
    if (error_stream) error += bytes;
    // Only writes to the error stream succeed, so the farewell fails while the message about that
    // failure still gets through.
    return error_stream;
  };
  const ReplayResult result = RunScript("x", options);
  EXPECT_EQ(result.exit_code, 101);
  // The address is checked by its form alone, four hexadecimal digits on each side of the colon.
  EXPECT_TRUE(
      std::regex_match(error, std::regex("Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
      << error;
}

TEST(ReplayHostTest, ATerminalGetsTheFarewellInColour) {
  ReplayOptions options;
  options.output_is_terminal = true;
  const ReplayResult result = RunScript("x", options);
  EXPECT_NE(result.standard_output.find("\x1b["), std::string::npos);
  EXPECT_NE(result.standard_output.find("Thanks for playing GlimTok!!!"), std::string::npos);
  // The same script without the terminal option is the counterpart: its farewell holds no escape
  // character at all.
  EXPECT_EQ(RunScript("x").standard_output.find('\x1b'), std::string::npos);
}

TEST(ReplayHostTest, AToneStillSoundingAtTheEndIsStopped) {
  ReplayOptions options;
  ReplayResult result;
  // The host is driven by hand here, with no program running. The frequency is set first and then
  // announced by speaker_changed(), which logs the tone at 0; the delay moves the clock to 20, and
  // finish() has to add the stop that nobody asked for and take the final screen at that time.
  ReplayHost host(options, result);
  host.machine().speaker.frequency_hz = 600;
  host.speaker_changed();
  host.delay(20);
  host.finish();
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(result.speaker),
            (std::vector<std::string>{"0 tone 600", "0 delay 20", "20 stop"}));
  EXPECT_FALSE(host.machine().speaker.sounding());
  EXPECT_EQ(result.final_screen.virtual_ms, 20u);
}

}  // namespace
}  // namespace glimtok::replay
