// The fuzz target's watch: it must recognise the match where a player sees it, stay quiet
// on runs that a person could type, and report each broken invariant.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "invariants.h"
#include "key_bytes.h"
#include "key_run.h"

namespace glimtok::fuzz {
namespace {

using host::ScriptKey;

// Key names in braces, such as {Up}, make one key. A text that does not parse fails the
// expectation, which prints it, and then std::get throws, so no test goes on with a wrong script.
std::vector<ScriptKey> script(std::string_view text) {
  auto parsed = host::parse_key_script(text);
  EXPECT_TRUE(std::holds_alternative<std::vector<ScriptKey>>(parsed)) << text;
  return std::get<std::vector<ScriptKey>>(parsed);
}

struct RunCase {
  std::string_view keys;
  int exit_code;
  int key_reads;
  int match_reads;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RunCase.
// It makes a failing case show its keys.
void PrintTo(const RunCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.keys);
}

class WatchedRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(WatchedRunTest, FindsNoFaultAndCountsTheMatchsKeyReads) {
  const KeyRun run = run_keys(script(GetParam().keys));
  EXPECT_EQ(run.fault, std::nullopt);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
  EXPECT_EQ(run.key_reads, GetParam().key_reads);
  EXPECT_EQ(run.match_reads, GetParam().match_reads);
}

// An extended key is two reads; Ctrl+Break and the end of the script stop the run at a read
// that is not counted, since the program never gets its key.
INSTANTIATE_TEST_SUITE_P(Scripts, WatchedRunTest,
                         ::testing::Values(RunCase{"1ADIx", 0, 5, 3},
                                           RunCase{"1CcHObGNaFMEdLKJix", 0, 18, 16},
                                           RunCase{"1{Up}Xx", 0, 5, 3},
                                           RunCase{"1A{CtrlBreak}", 255, 2, 1},
                                           RunCase{"1AB", 3, 3, 2}, RunCase{"3ABqx1Xx", 0, 8, 1},
                                           RunCase{"2zpqxX", 0, 6, 0}, RunCase{"1x1Oxx", 0, 6, 3}));

// The run between types other keys, so state it left behind in the program's globals would show as
// changed counts or a fault in the third run.
TEST(WatchedRunTest, SameKeysGiveTheSameRunWhateverRanBefore) {
  const KeyRun first = run_keys(script("1ADIx"));
  run_keys(script("3ABq1CX"));
  const KeyRun again = run_keys(script("1ADIx"));
  EXPECT_EQ(again.key_reads, first.key_reads);
  EXPECT_EQ(again.match_reads, first.match_reads);
  EXPECT_EQ(again.fault, std::nullopt);
}

struct BytesCase {
  std::vector<std::uint8_t> bytes;
  std::vector<ScriptKey> keys;
};

// A zero byte takes the next byte as a scan code: 0, 72 is one extended key, and 0, 0 is
// Ctrl+Break. A zero with nothing after it is dropped, and 200 and 7 are typed with scan code 0.
TEST(KeyBytesTest, TypesBytesAndMakesExtendedKeysOfZeroPairs) {
  const ScriptKey ctrl_break{.ctrl_break = true};
  const std::array<BytesCase, 5> cases{{
      {{'1', 'a'}, {{{'1', 0x02}}, {{'a', 0x1E}}}},
      {{0, 72, 'x'}, {{{0, 72}}, {{'x', 0x2D}}}},
      {{0, 0, '1'}, {ctrl_break, {{'1', 0x02}}}},
      {{'x', 0}, {{{'x', 0x2D}}}},
      {{200, 7}, {{{200, 0}}, {{7, 0}}}},
  }};
  for (const BytesCase& c : cases) EXPECT_EQ(keys_from_bytes(c.bytes), c.keys);
}

struct TakenCase {
  std::array<std::int16_t, 15> flags;
  bool in_match;
  bool broken;
};

// Flags 0 to 2, 3 to 7 and 8 to 14 are the three rows. The fourth case fails because flag 13 is
// set while 14, to its right, is free, and the fifth because no circle is left. The gap in the
// third passes outside a match, but a 2 fails there too.
TEST(CheckTakenTest, AcceptsRunsAtTheRightEndOnly) {
  const std::array<TakenCase, 7> cases{{
      {{0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, true, false},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, false},
      {{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, true},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, true, true},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, true, true},
      {{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, false, true},
  }};
  for (const TakenCase& c : cases) {
    EXPECT_EQ(check_taken(c.flags, c.in_match).has_value(), c.broken)
        << ::testing::PrintToString(c.flags);
  }
}

TEST(CheckTurnTest, WantsExactlyOnePlayerOn) {
  EXPECT_FALSE(check_turn("On", "Off"));
  EXPECT_FALSE(check_turn("Off", "On"));
  EXPECT_TRUE(check_turn("On", "On"));
  EXPECT_TRUE(check_turn("Off", "Off"));
  EXPECT_TRUE(check_turn("", ""));
  EXPECT_TRUE(check_turn("on", "Off"));
}

// The comparison is exact, so a change of case or a trailing space is a fault.
TEST(CheckModeMarkerTest, AllowsEmptyOnlyBeforeTheFirstValue) {
  EXPECT_FALSE(check_mode_marker("", false));
  EXPECT_FALSE(check_mode_marker("NosePick", true));
  EXPECT_FALSE(check_mode_marker("Snot", false));
  EXPECT_TRUE(check_mode_marker("", true));
  EXPECT_TRUE(check_mode_marker("snot", true));
  EXPECT_TRUE(check_mode_marker("NosePick ", true));
}

// The screen as the program left it when the keys ran out.
machine::VideoMemory screen_at_end(std::string_view keys) {
  // The pictures come from the program itself, so the screen checks are tried on what it really
  // draws.
  replay::ReplayOptions options;
  options.keys = script(keys);
  return replay::run_replay(options).final_screen.video;
}

TEST(TurnBoxTest, IsSeenInTheMatchAndGoneWithOnePixelOfItsFrame) {
  machine::VideoMemory screen = screen_at_end("1");
  EXPECT_TRUE(turn_box_on_screen(screen));
  screen.pixel(300, 85) = 0;
  EXPECT_FALSE(turn_box_on_screen(screen));
  EXPECT_FALSE(turn_box_on_screen(screen_at_end("3")));
  EXPECT_FALSE(turn_box_on_screen(screen_at_end("")));
}

TEST(CheckBoardTest, WantsTheShadedCirclesToBeTheTakenOnes) {
  const machine::VideoMemory screen = screen_at_end("1B");
  // B takes itself and C, flags 1 and 2.
  std::array<std::int16_t, 15> taken{0, 1, 1};
  EXPECT_FALSE(check_board(screen, taken));
  // Now B is shaded but not taken; the next case is the reverse, with flag 7 taken but not shaded.
  taken[1] = 0;
  EXPECT_TRUE(check_board(screen, taken));
  taken = {0, 1, 1, 0, 0, 0, 0, 1};
  EXPECT_TRUE(check_board(screen, taken));
}

TEST(CheckColoursTest, FindsAPixelAboveThree) {
  machine::VideoMemory screen = screen_at_end("1");
  EXPECT_FALSE(check_colours(screen));
  // The last pixel of the screen with the lowest bad colour, so a scan that stops short or allows
  // 4 fails here.
  screen.pixel(319, 199) = 4;
  EXPECT_EQ(check_colours(screen), "pixel (319, 199) holds colour 4");
}

TEST(RunWatchTest, ReportsATonePlayingAtAKeyRead) {
  const std::array<std::int16_t, 15> taken{};
  const ProgramState state{taken, "", "", ""};
  const replay::Snapshot key_read{replay::SnapshotKind::Key, 0, {}, {}, {}};
  RunWatch watch;
  watch.speaker({replay::SpeakerEvent::Kind::Tone, 0, 50});
  watch.speaker({replay::SpeakerEvent::Kind::Delay, 0, 50});
  watch.speaker({replay::SpeakerEvent::Kind::Stop, 50, 0});
  // The tone was stopped before this read, so it is no fault. The empty player states pass as
  // well, because this blank screen has no turn box.
  watch.snapshot(key_read, state);
  EXPECT_EQ(watch.fault(), std::nullopt);
  watch.speaker({replay::SpeakerEvent::Kind::Tone, 50, 600});
  watch.snapshot(key_read, state);
  EXPECT_EQ(watch.fault(), "at key read 2: the speaker sounds while the program waits for a key");
}

TEST(RunWatchTest, ReportsAnExitCodeNoKeysShouldGive) {
  replay::ReplayResult result;
  result.exit_code = 255;
  RunWatch with_break;
  with_break.end(result, true);
  EXPECT_EQ(with_break.fault(), std::nullopt);
  RunWatch without_break;
  without_break.end(result, false);
  EXPECT_TRUE(without_break.fault());
  result.exit_code = 1;
  // Each result gets a new watch, since a watch keeps its first fault. Ctrl+Break excuses 255 but
  // not 1.
  RunWatch failed;
  failed.end(result, true);
  EXPECT_TRUE(failed.fault());
}

}  // namespace
}  // namespace glimtok::fuzz
