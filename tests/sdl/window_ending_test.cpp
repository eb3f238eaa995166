// How the game in a window ends: closed, signalled, destroyed, at its last screen,
// with its output failing.
#include "window_fixture.h"

namespace glimtok::sdl {
namespace {

TEST_F(TimedGameWindow, ClosingItDuringTheLongPauseEndsTheGameWithin100ms) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  // A match whose third move takes the last circle: the fanfare, then 3000 ms.
  for (const char* key : {"1", "a", "d", "i"}) press(key);
  expect_shows(screen_in_last_delay("1adi"), "the end of the match");
  // Well past the fanfare's 1100 ms, well within the pause.
  std::this_thread::sleep_for(milliseconds(1500));
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "ended before the window was closed";

  const auto closed = std::chrono::steady_clock::now();
  request_close(display_->name(), std::stoul(window_));
  ASSERT_NO_FATAL_FAILURE(expect_ends_since(closed, 255));
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), "");
}

class FailedOutput : public GameWindow, public ::testing::WithParamInterface<OutputTo> {};

TEST_P(FailedOutput, MakesTheFarewellARunTimeErrorWithExit101) {
  // The replay host's run whose every write to standard output fails.
  std::string replay_error;
  replay::ReplayOptions options;
  options.keys = std::get<std::vector<host::ScriptKey>>(host::parse_key_script("x"));
  options.on_write = [&](bool error_stream, std::string_view bytes) {
    if (error_stream) replay_error += bytes;
    return error_stream;
  };
  const replay::ReplayResult replay = replay::run_replay(options);
  ASSERT_EQ(replay.exit_code, 101);

  ASSERT_NO_FATAL_FAILURE(start_game({}, GetParam()));
  expect_shows(screen_after(""), "the title menu");
  press("x");
  // The text screen as it stood when the write failed.
  expect_shows(replay.final_screen.video, "the last screen");
  ASSERT_FALSE(game_->wait(milliseconds(300))) << "ended without a key";
  press("Return");
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit) << "still running";
  EXPECT_EQ(exit->code, 101);
  EXPECT_TRUE(error().starts_with("Runtime error 101 at ")) << error();
  EXPECT_EQ(error(), replay_error);
}

constexpr std::array<const char*, 4> kOutputNames = {"File", "FullDevice", "ClosedPipe", "Closed"};

std::string output_name(const ::testing::TestParamInfo<OutputTo>& info) {
  return kOutputNames[static_cast<std::size_t>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Outputs, FailedOutput,
                         ::testing::Values(OutputTo::FullDevice, OutputTo::ClosedPipe,
                                           OutputTo::Closed),
                         output_name);

// Ctrl+Break from the terminal while the match's end sounds and waits.
class TimedInterruptInADelay : public GameWindow,
                               public ::testing::WithParamInterface<milliseconds> {};

TEST_P(TimedInterruptInADelay, TakesEffectAtTheKeyReadAfterTheDelaysAndLeavesTheSpeakerSilent) {
  const std::string audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio), OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  for (const char* key : {"1", "a", "d"}) press(key);
  expect_shows(screen_after("1ad"), "the board before the last move");
  const auto last_move = std::chrono::steady_clock::now();
  press("i");
  std::this_thread::sleep_until(last_move + GetParam());
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "ended before the interrupt";
  game_->send(SIGINT);
  const auto exit = game_->wait(milliseconds(8000));
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), "^C\n");
  // The click, the fanfare and the 3000 ms pause all run out first: 4150 ms.
  if (elapsed_time_checked()) {
    EXPECT_GE(exit->when - last_move, milliseconds(4100));
  }
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - last_move, milliseconds(5000));
  }

  const Capture sound = captured_audio(audio);
  ASSERT_NO_FATAL_FAILURE(expect_three_clicks(sound));
  // The whole fanfare, then silence to the end.
  ASSERT_EQ(sound.runs.size(), 10u);
  if (elapsed_time_checked()) {
    EXPECT_NEAR(sound.runs[6].length, kFirstFigureSamples, kMillisecondSamples);
    EXPECT_NEAR(sound.runs[7].length, kFanfarePauseSamples, kMillisecondSamples);
    EXPECT_NEAR(sound.runs[8].length, kSecondFigureSamples, kMillisecondSamples);
  }
  EXPECT_FALSE(sound.runs[9].sounding);
}

// After the last move: in the fanfare's second figure, and in the pause after the fanfare.
INSTANTIATE_TEST_SUITE_P(Moments, TimedInterruptInADelay,
                         ::testing::Values(milliseconds(800), milliseconds(2500)),
                         [](const auto& info) {
                           return std::to_string(info.param.count()) + "ms";
                         });

// What ends the game in the fanfare.
enum class Ending : std::uint8_t {
  Signal,               // sent to the process
  WindowClosed,         // as a window manager's close button does
  ServerKilled,         // the X server ends
  WindowKilled,         // the connection cut, as xdotool windowkill does
  WindowDestroyed,      // by another client
  SignalServerStopped,  // a signal while the X server is stopped
};

struct FanfareEndCase {
  std::string name;
  Ending ending;
  int signal = 0;
  milliseconds within = milliseconds(100);
  bool display_gone = false;      // our line that says so on standard error
  bool window_destroyed = false;  // our line that says so on standard error
};

void PrintTo(const FanfareEndCase& end, std::ostream* out) {
  *out << end.name;
}

class TimedEndInTheFanfare : public GameWindow,
                             public ::testing::WithParamInterface<FanfareEndCase> {};

TEST_P(TimedEndInTheFanfare, EndsWithinItsLimitAt255AndCutsTheTone) {
  const FanfareEndCase& end = GetParam();
  const std::string audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio)));
  expect_shows(screen_after(""), "the title menu");
  for (const char* key : {"1", "a", "d", "i"}) press(key);
  // Shown from the fanfare's first delay on; the fanfare lasts 1100 ms.
  expect_shows(screen_in_last_delay("1adi"), "the end of the match");
  std::this_thread::sleep_for(milliseconds(400));
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "ended before it was asked to";

  if (end.ending == Ending::SignalServerStopped) display_->signal_server(SIGSTOP);
  const auto asked = std::chrono::steady_clock::now();
  switch (end.ending) {
    case Ending::Signal:
    case Ending::SignalServerStopped:
      game_->send(end.signal);
      break;
    case Ending::WindowClosed:
      request_close(display_->name(), std::stoul(window_));
      break;
    case Ending::ServerKilled:
      display_->signal_server(SIGKILL);
      break;
    case Ending::WindowKilled:
      x_tool({"xdotool", "windowkill", window_});
      break;
    case Ending::WindowDestroyed:
      destroy_window(display_->name(), std::stoul(window_));
      break;
  }
  const auto exit = wait_for_end();
  if (end.ending == Ending::SignalServerStopped) display_->signal_server(SIGCONT);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(exit->signal, 0);
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - asked, end.within);
  }
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), end.display_gone
                         ? "glimtok: the display went away (DISPLAY=" + display_->name() + ")\n"
                     : end.window_destroyed ? kWindowDestroyedLine
                                            : "");

  // The fanfare as far as it came, and nothing sounds after it stopped: its
  // first figure whole before a second one starts, the second never whole.
  const Capture sound = captured_audio(audio);
  ASSERT_NO_FATAL_FAILURE(expect_three_clicks(sound));
  std::vector<glimtok::testing::Run> fanfare;
  for (std::size_t i = 6; i < sound.runs.size(); ++i) {
    if (sound.runs[i].sounding) fanfare.push_back(sound.runs[i]);
  }
  ASSERT_LE(fanfare.size(), 2u);
  if (!elapsed_time_checked()) return;
  if (fanfare.size() == 2) {
    EXPECT_NEAR(fanfare[0].length, kFirstFigureSamples, kMillisecondSamples);
    EXPECT_LT(fanfare[1].length, kSecondFigureSamples - kMillisecondSamples);
  } else if (fanfare.size() == 1) {
    EXPECT_LE(fanfare[0].length, kFirstFigureSamples + kMillisecondSamples);
  }
}

// With the server stopped, nothing it should answer comes: the end takes the deadline.
INSTANTIATE_TEST_SUITE_P(
    Ways, TimedEndInTheFanfare,
    ::testing::Values(
        FanfareEndCase{"SIGTERM", Ending::Signal, SIGTERM},
        FanfareEndCase{"SIGHUP", Ending::Signal, SIGHUP},
        FanfareEndCase{"WindowClosed", Ending::WindowClosed},
        FanfareEndCase{"ServerKilled", Ending::ServerKilled, 0, milliseconds(100), true},
        FanfareEndCase{"WindowKilled", Ending::WindowKilled, 0, milliseconds(200), true},
        FanfareEndCase{"WindowDestroyed", Ending::WindowDestroyed, 0, milliseconds(100), false,
                       true},
        FanfareEndCase{"SIGTERMServerStopped", Ending::SignalServerStopped, SIGTERM,
                       milliseconds(500)},
        FanfareEndCase{"SIGHUPServerStopped", Ending::SignalServerStopped, SIGHUP,
                       milliseconds(500)}),
    [](const auto& info) { return info.param.name; });

// Standard output a pipe of one page that nobody reads: the poem, shown again
// and again, fills it, and a write of the next one waits for good.
class TimedBlockedOutput : public GameWindow, public ::testing::WithParamInterface<FanfareEndCase> {
 protected:
  // The text screen as the window shows it once resized to the size.
  machine::Picture picture_at(int width, int height) {
    // At the screen's corner, so that the size fits on the screen.
    x_tool({"xdotool", "windowmove", "--sync", window_, "0", "0"});
    x_tool({"xdotool", "windowsize", "--sync", window_, std::to_string(width),
            std::to_string(height)});
    // Time to present, if it does.
    std::this_thread::sleep_for(milliseconds(300));
    const auto image = grab();
    if (!image || image->width != width) {
      ADD_FAILURE() << "the window did not take " << width << "x" << height << ": "
                    << (image ? std::to_string(image->width) + "x" + std::to_string(image->height)
                              : std::string("no image"));
      return {};
    }
    return sampled_picture(*image, 640, 200);
  }

  // Waits until the pipe's content stops growing, and gives it.
  int settled_output_bytes() {
    int bytes = game_->unread_output_bytes();
    for (int looks = 0; looks < 50; ++looks) {
      std::this_thread::sleep_for(milliseconds(100));
      const int now = game_->unread_output_bytes();
      if (now == bytes) return bytes;
      bytes = now;
    }
    return bytes;
  }
};

TEST_P(TimedBlockedOutput, LeavesTheWindowRepaintingAndEndsWithin100ms) {
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::UnreadPipe));
  expect_shows(screen_after(""), "the title menu");
  const int poem = static_cast<int>(RunScript("2p").standard_output.size());
  const int capacity = game_->unread_pipe_capacity();
  ASSERT_GT(poem, 0);
  int poems = 0;
  for (; (poems + 1) * poem <= capacity; ++poems) {
    press("2");
    press("p");
    ASSERT_EQ(settled_output_bytes(), (poems + 1) * poem) << "poem " << poems + 1;
    press("x");
    expect_shows(screen_after("2px"), "the title menu after poem " + std::to_string(poems + 1));
  }
  press("2");
  press("p");
  const int written = settled_output_bytes();
  ASSERT_GE(written, poems * poem);
  ASSERT_LT(written, (poems + 1) * poem) << "the last poem went into the pipe whole";
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "ended while its write waited";

  // Resized, the window shows the poem as far as it came: at twice and at
  // once its size, where every source pixel is exact, the same picture but for
  // the text cursor's blink (at most one cell's pixels).
  const machine::Picture twice = picture_at(1280, 960);
  ASSERT_GT(std::ranges::count_if(twice.rgb, [](std::uint32_t pixel) { return pixel != 0; }), 0);
  const machine::Picture once = picture_at(640, 480);
  ASSERT_EQ(once.rgb.size(), twice.rgb.size());
  int different = 0;
  for (std::size_t i = 0; i < once.rgb.size(); ++i) different += once.rgb[i] != twice.rgb[i];
  EXPECT_LE(different, 64);

  const auto asked = std::chrono::steady_clock::now();
  if (GetParam().ending == Ending::Signal) {
    game_->send(GetParam().signal);
  } else {
    request_close(display_->name(), std::stoul(window_));
  }
  ASSERT_NO_FATAL_FAILURE(expect_ends_since(asked, 255));
  EXPECT_EQ(error(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, TimedBlockedOutput,
                         ::testing::Values(FanfareEndCase{"SIGTERM", Ending::Signal, SIGTERM},
                                           FanfareEndCase{"SIGHUP", Ending::Signal, SIGHUP},
                                           FanfareEndCase{"WindowClosed", Ending::WindowClosed}),
                         [](const auto& info) { return info.param.name; });

struct EndCase {
  std::string name;
  int signal;       // sent to the process, or 0
  std::string key;  // typed in the window otherwise
  std::string error;
  std::vector<std::string> args;
  bool window_destroyed = false;  // by another client, in place of a signal or key
};

void PrintTo(const EndCase& end, std::ostream* out) {
  *out << end.name;
}

class TimedGameEnd : public GameWindow, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TimedGameEnd, AtTheTitleMenuEndsTheGameWithin100msAt255) {
  const EndCase& end = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, end.args));
  expect_shows(screen_after(""), "the title menu");
  const auto asked = std::chrono::steady_clock::now();
  if (end.window_destroyed) {
    destroy_window(display_->name(), std::stoul(window_));
  } else if (end.signal != 0) {
    game_->send(end.signal);
  } else {
    x_tool({"xdotool", "keydown", end.key});
  }
  ASSERT_NO_FATAL_FAILURE(expect_ends_since(asked, 255));
  EXPECT_EQ(output(), "");
  EXPECT_EQ(error(), end.error);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TimedGameEnd,
    ::testing::Values(EndCase{"SIGTERM", SIGTERM, "", "", {}},
                      EndCase{"SIGHUP", SIGHUP, "", "", {}},
                      EndCase{"SIGINT", SIGINT, "", "^C\n", kQuitAtEnd},
                      EndCase{"CtrlPause", 0, "ctrl+Pause", "^C\n", kQuitAtEnd},
                      // Destroyed by another client at the title, where the game sends the
                      // display nothing: it ends as a closed one does, and says so in one line.
                      EndCase{"WindowDestroyed", 0, "", kWindowDestroyedLine, {}, true}),
    [](const auto& info) { return info.param.name; });

// A signal at a fixed moment after exec, while the game is still starting.
class TimedEarlySignal : public GameWindow, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TimedEarlySignal, EndsTheGameAt255WhenItComesWithinTheFirstMilliseconds) {
  if (!GLIMTOK_STATIC_LAUNCHER) GTEST_SKIP() << "the launcher of this build is linked dynamically";
  const EndCase& end = GetParam();
  Environment environment = display_->environment();
  environment["XDG_CONFIG_HOME"] = (folder_.path() / "config").string();
  for (const int delay_ms : {1, 2, 3, 4, 5, 6, 8, 10, 15, 25, 50}) {
    // A loaded machine can keep the new process off the processor for a few
    // milliseconds after exec, before any code of ours runs; a second start
    // tells that from a fault, which ends every start by the signal.
    std::optional<Exit> exit;
    std::string output;
    std::string error;
    for (int start = 0; start < 2 && (!exit || exit->signal != 0); ++start) {
      // A SIGINT is the program's Ctrl+Break, whose last screen would stay.
      ChildProcess game(Command{{kGlimtok, "--quit-at-end"}, environment});
      std::this_thread::sleep_until(game.execed() + milliseconds(delay_ms));
      game.send(end.signal);
      exit = game.wait(milliseconds(5000));
      ASSERT_TRUE(exit) << "still running after the signal at " << delay_ms << " ms";
      output = game.standard_output();
      error = game.standard_error();
    }
    EXPECT_EQ(exit->signal, 0) << "at " << delay_ms << " ms";
    EXPECT_EQ(exit->code, 255) << "at " << delay_ms << " ms";
    EXPECT_EQ(output, "") << "at " << delay_ms << " ms";
    EXPECT_EQ(error, end.error) << "at " << delay_ms << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, TimedEarlySignal,
                         ::testing::Values(EndCase{"SIGTERM", SIGTERM, "", "", {}},
                                           EndCase{"SIGHUP", SIGHUP, "", "", {}},
                                           EndCase{"SIGINT", SIGINT, "", "^C\n", {}}),
                         [](const auto& info) { return info.param.name; });

// How the last screen is answered.
enum class Answer : std::uint8_t { Key, Click, Close, Signal };

struct LastScreenCase {
  std::string name;
  std::string keys;    // typed at the title menu, for xdotool
  std::string script;  // the same keys for the replay
  int end_signal;      // sent to end the program, or 0
  Answer answer;
  int answer_signal;  // for Answer::Signal
  int exit_code;
  std::string error;
};

void PrintTo(const LastScreenCase& last, std::ostream* out) {
  *out << last.name;
}

class TimedLastScreen : public GameWindow, public ::testing::WithParamInterface<LastScreenCase> {};

TEST_P(TimedLastScreen, StaysInTheWindowUntilAnsweredThenEndsWithItsCode) {
  const LastScreenCase& last = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  if (!last.keys.empty()) press(last.keys);
  if (last.end_signal != 0) game_->send(last.end_signal);
  expect_shows_one_of(replay_last_screen(last.script), "the last screen");
  EXPECT_EQ(window_title(), "Glim-Tok (ended)");
  const replay::ReplayResult replay = RunScript(last.script);
  EXPECT_EQ(output(), replay.standard_output) << "written before the last screen";
  EXPECT_EQ(error(), replay.standard_error);
  // Neither the key's release nor a modifier alone answers it.
  for (const char* modifier : {"shift", "ctrl", "alt"}) press(modifier);
  ASSERT_FALSE(game_->wait(milliseconds(300))) << "ended unanswered";

  if (last.answer == Answer::Click) {
    x_tool({"xdotool", "mousemove", "--sync", "--window", window_, "100", "100"});
  }
  const auto answered = std::chrono::steady_clock::now();
  switch (last.answer) {
    case Answer::Key:
      press("Return");
      break;
    case Answer::Click:
      x_tool({"xdotool", "click", "--delay", "1", "1"});
      break;
    case Answer::Close:
      request_close(display_->name(), std::stoul(window_));
      break;
    case Answer::Signal:
      game_->send(last.answer_signal);
      break;
  }
  ASSERT_NO_FATAL_FAILURE(expect_ends_since(answered, last.exit_code));
  EXPECT_EQ(output(), replay.standard_output);
  EXPECT_EQ(error(), last.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimedLastScreen,
    ::testing::Values(
        LastScreenCase{"FarewellThenKey", "x", "x", 0, Answer::Key, 0, 0, ""},
        LastScreenCase{"FarewellThenClick", "x", "x", 0, Answer::Click, 0, 0, ""},
        LastScreenCase{"FarewellThenClose", "x", "x", 0, Answer::Close, 0, 0, ""},
        // Ctrl+C in the terminal ends the process, whatever the program's own code.
        LastScreenCase{"FarewellThenCtrlC", "x", "x", 0, Answer::Signal, SIGINT, 255, ""},
        LastScreenCase{"FarewellThenSIGTERM", "x", "x", 0, Answer::Signal, SIGTERM, 255, ""},
        LastScreenCase{"FarewellThenSIGHUP", "x", "x", 0, Answer::Signal, SIGHUP, 255, ""},
        LastScreenCase{"CtrlPauseThenKey", "ctrl+Pause", "{CtrlBreak}", 0, Answer::Key, 0, 255,
                       "^C\n"},
        LastScreenCase{"CtrlPauseThenClose", "ctrl+Pause", "{CtrlBreak}", 0, Answer::Close, 0, 255,
                       "^C\n"},
        LastScreenCase{"InterruptThenClick", "", "{CtrlBreak}", SIGINT, Answer::Click, 0, 255,
                       "^C\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(TimedGameWindow, QuitAtEndClosesTheWindowWithTheFarewell) {
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  const auto asked = std::chrono::steady_clock::now();
  x_tool({"xdotool", "keydown", "x"});
  ASSERT_NO_FATAL_FAILURE(expect_ends_since(asked, 0));
  EXPECT_EQ(output(), RunScript("x").standard_output);
}

// A second Ctrl+C while the first waits for the program's next key read (in
// the fanfare and its pause) ends the process at once.
TEST_F(TimedGameWindow, SecondCtrlCInTheFanfareEndsTheGameAt255Within100ms) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  for (const char* key : {"1", "a", "d", "i"}) press(key);
  expect_shows(screen_in_last_delay("1adi"), "the end of the match");
  game_->send(SIGINT);
  std::this_thread::sleep_for(milliseconds(200));
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "the first Ctrl+C ended it in the fanfare";
  const auto second = std::chrono::steady_clock::now();
  game_->send(SIGINT);
  ASSERT_NO_FATAL_FAILURE(expect_ends_since(second, 255));
  EXPECT_EQ(output(), "");
}

}  // namespace
}  // namespace glimtok::sdl
