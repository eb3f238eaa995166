// Recording a session and watching it again.
#include "window_fixture.h"

namespace glimtok::sdl {
namespace {

TEST_F(TimedGameWindow, RecordsAWholeMatchWithTypedAheadKeysSoThatReplayAndWatchEndAlike) {
  const std::filesystem::path file = folder_.path() / "match.keys";
  const auto started = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, {"--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  // The last move's click, fanfare and pause take 4150 ms: 3 and b wait in the
  // buffer through them, and then take practice mode and shade b.
  for (const char* key : {"1", "a", "d", "i", "3", "b"}) press(key);
  expect_shows(screen_after("1adi3b"), "practice mode after the match");
  const auto shown = std::chrono::steady_clock::now();
  const Recording recording = recording_in(file);
  // Killed: every key read so far is in the file already.
  game_->send(SIGTERM);
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(ReadFile(file), recording.text);

  EXPECT_EQ(recording.keys, keys_of("1adi3b"));
  ASSERT_EQ(recording.waits_ms.size(), 6u);
  // The waits are the time between the presses, not between the reads: 3 was
  // pressed during the cue, read only after it.
  if (elapsed_time_checked()) {
    EXPECT_LT(recording.waits_ms[4], 1000u) << recording.text;
  }
  std::uint64_t total_ms = 0;
  for (std::uint32_t wait : recording.waits_ms) total_ms += wait;
  if (elapsed_time_checked()) {
    EXPECT_LE(total_ms, std::chrono::duration_cast<milliseconds>(shown - started).count());
  }

  const replay::ReplayResult replayed = RunScript(recording.text);
  const replay::ReplayResult typed = RunScript("1adi3b");
  EXPECT_TRUE(replayed.script_ended);
  EXPECT_TRUE(glimtok::testing::SameScreen(replayed.final_screen.video, typed.final_screen.video));
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(replayed.speaker),
            glimtok::testing::SpeakerLogLines(typed.speaker));

  // glimtok-replay @FILE: the same record as for the keys typed.
  const std::filesystem::path out = folder_.path() / "replayed";
  const auto tool =
      glimtok::testing::RunCommand({{kGlimtokReplay, "--out", out.string(), "@" + file.string()}});
  EXPECT_EQ(tool.exit_code, 3) << tool.standard_error;
  std::string log;
  for (const std::string& line : glimtok::testing::SpeakerLogLines(typed.speaker))
    log += line + "\n";
  EXPECT_EQ(ReadFile(out / "speaker.log"), log);
  const auto final_png = glimtok::testing::ReadPng(out / "final.png");
  ASSERT_TRUE(final_png);
  EXPECT_EQ(final_png->rgb, machine::render_picture(typed.final_screen.video).rgb);

  // --watch of it ends with the same screen in the window.
  window_.clear();
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, {"--watch", file.string()}));
  std::this_thread::sleep_for(milliseconds(3000));
  expect_shows(screen_after("1adi3b"), "the watched session's end");
  request_close(display_->name(), std::stoul(window_));
  const auto watched = wait_for_end();
  ASSERT_TRUE(watched);
  EXPECT_EQ(watched->code, 255);
}

TEST_F(GameWindow, RecordsPracticeTheCreditsAndThePoemToTheFarewell) {
  const std::filesystem::path file = folder_.path() / "tour.keys";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--quit-at-end", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  for (const char* key : {"3", "a", "Left", "q", "x", "2", "p"}) press(key);
  expect_shows(screen_after("3a{Left}qx2p"), "the poem");
  press("x");
  expect_shows(screen_after("3a{Left}qx2px"), "the title menu after the poem");
  x_tool({"xdotool", "keydown", "x"});
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);

  const Recording recording = recording_in(file);
  EXPECT_EQ(recording.keys, keys_of("3a{Left}qx2pxx"));
  const replay::ReplayResult replayed = RunScript(recording.text);
  EXPECT_EQ(replayed.exit_code, 0);
  EXPECT_EQ(replayed.standard_output, output());
  EXPECT_EQ(glimtok::testing::SpeakerLogLines(replayed.speaker),
            glimtok::testing::SpeakerLogLines(RunScript("3a{Left}qx2pxx").speaker));
}

class RecordedBreak : public GameWindow, public ::testing::WithParamInterface<int> {};

TEST_P(RecordedBreak, IsWrittenAsCtrlBreakAndReplaysTo255) {
  const std::filesystem::path file = folder_.path() / "break.keys";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--quit-at-end", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  expect_shows(screen_after("1"), "the match");
  if (GetParam() == 0) {
    press("ctrl+Pause");
  } else {
    game_->send(GetParam());
  }
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  const Recording recording = recording_in(file);
  EXPECT_EQ(recording.keys, keys_of("1{CtrlBreak}"));
  const replay::ReplayResult replayed = RunScript(recording.text);
  EXPECT_EQ(replayed.exit_code, 255);
  EXPECT_EQ(replayed.standard_error, error());
}

INSTANTIATE_TEST_SUITE_P(Ways, RecordedBreak, ::testing::Values(0, SIGINT), [](const auto& info) {
  return info.param == 0 ? std::string("CtrlPause") : std::string("SIGINT");
});

TEST_F(TimedGameWindow, WatchPlaysARecordingAtItsPaceWithItsCuesAndIgnoresTheKeyboard) {
  const std::filesystem::path file = folder_.path() / "match.keys";
  // The match's three moves, then practice typed ahead during its end. (A click
  // in practice would come after the pause, when the speaker's device has
  // closed, and its opening would empty the disk driver's file.)
  std::ofstream(file) << "{Wait 400}1\n{Wait 150}a\n{Wait 150}d\n{Wait 150}i\n{Wait 100}3\n";
  const std::string audio = (folder_.path() / "audio.raw").string();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio), OutputTo::Captured,
                                     {"--quit-at-end", "--watch", file.string()}));
  // At the title and in the match, x would end the game or leave the match.
  press("x");
  expect_shows(screen_after("1"), "the match, played from the recording");
  press("x");
  press("q");
  expect_shows(screen_after("1adi3"), "practice mode after the match");
  // 950 ms of waits and the last move's 4150 ms of click, fanfare and pause.
  if (elapsed_time_checked()) {
    EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(5000));
  }
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "a key press got through";

  // The recording is all typed: the keys are the player's again.
  press("x");
  expect_shows(screen_after("1adi3x"), "the title menu after practice");
  request_close(display_->name(), std::stoul(window_));
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), "");
  ASSERT_NO_FATAL_FAILURE(expect_three_clicks(captured_audio(audio)));
}

TEST_F(GameWindow, WatchOfARecordingThatEndsWithXEndsWithTheFarewell) {
  const std::filesystem::path file = folder_.path() / "farewell.keys";
  std::ofstream(file) << "{Wait 300}2\n{Wait 200}p\n{Wait 200}x\n{Wait 200}x\n";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--quit-at-end", "--watch", file.string()}));
  expect_shows(screen_after("2p"), "the poem");
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(output(), RunScript("2pxx").standard_output);
  EXPECT_EQ(error(), "");
}

// Seventeen keys come due in the fanfare's pause, two more than the buffer holds:
// a recording's keys wait for room, since the program read every one of them.
TEST_F(GameWindow, WatchKeepsEveryKeyThatCameDueWhileTheBufferWasFull) {
  const std::string keys =
      "1{Wait 100}a{Wait 100}d{Wait 100}i{Wait 1500}" + std::string(15, 'z') + "xx";
  const std::filesystem::path file = folder_.path() / "typed-ahead.keys";
  std::ofstream(file) << keys;
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--quit-at-end", "--watch", file.string()}));
  const auto exit = wait_for_end(milliseconds(10000));
  ASSERT_TRUE(exit) << "a key was lost: the farewell never came";
  EXPECT_EQ(exit->code, 0);
  const replay::ReplayResult replayed = RunScript(keys);
  EXPECT_EQ(replayed.exit_code, 0);
  EXPECT_EQ(output(), replayed.standard_output);
  EXPECT_EQ(error(), "");
}

}  // namespace
}  // namespace glimtok::sdl
