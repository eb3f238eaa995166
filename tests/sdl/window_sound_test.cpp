// The game window's sound and its timing, and the game without audio.
#include "window_fixture.h"

namespace glimtok::sdl {
namespace {

// The match 1, A, D, I as its sound reached the device: each length within 1 ms.
void expect_the_matchs_sound(const std::string& audio) {
  if (!elapsed_time_checked()) return;
  const Capture sound = captured_audio(audio);
  const std::vector<glimtok::testing::Run>& runs = sound.runs;
  const std::vector<std::int16_t>& stream = sound.stream;
  // Click, silence, click, silence, the last click, a moment's silence while
  // the end texts are drawn, the first figure, the pause, the second figure.
  // The program's own work between a tone and its delay counts as on DOS, so
  // a length may differ from its delay's by a sample or so; 1 ms is allowed.
  ASSERT_GE(runs.size(), 9u);
  const std::size_t last = runs.size() - 1;
  EXPECT_FALSE(runs[last].sounding);
  const glimtok::testing::Run& second_figure = runs[last - 1];
  const glimtok::testing::Run& pause = runs[last - 2];
  const glimtok::testing::Run& first_figure = runs[last - 3];
  constexpr double kMillisecond = 44.1;
  for (std::size_t click : {0u, 2u, 4u}) {
    EXPECT_NEAR(runs[click].length, 2205.0, kMillisecond) << "click " << click / 2 + 1;
  }
  EXPECT_NEAR(first_figure.length, 8820.0 + 4410.0, kMillisecond);
  EXPECT_NEAR(pause.length, 8820.0, kMillisecond);
  EXPECT_NEAR(second_figure.length, 8820.0 + 17640.0, kMillisecond);
  // 600 Hz for 200 ms, then 900 Hz: about 240 and 180 or 720 half cycles.
  EXPECT_NEAR(glimtok::testing::sign_changes(stream, first_figure.start, 8820), 239, 1);
  EXPECT_NEAR(glimtok::testing::sign_changes(stream, first_figure.start + 8820, 4410), 179, 1);
  EXPECT_NEAR(glimtok::testing::sign_changes(stream, second_figure.start, 8820), 239, 1);
  EXPECT_NEAR(glimtok::testing::sign_changes(stream, second_figure.start + 8820, 17640), 719, 1);
}

TEST_F(TimedGameWindow, SoundsTheMatchsClicksAndFanfareWithinAMillisecond) {
  // SDL's disk driver waits 3 ms per buffer of 2.9 ms, so its stream runs
  // a little behind the wall clock, as a real device never runs ahead of it.
  const std::string audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio), OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  for (const char* key : {"1", "a", "d", "i"}) press(key);
  expect_shows(screen_after("1adi"), "the title menu after the match");
  x_tool({"xdotool", "keydown", "x"});
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(error(), "");

  expect_the_matchs_sound(audio);
}

// Busy threads on every core for as long as they live, at a lower priority,
// as a build in the background keeps a desktop's cores busy.
class Load {
 public:
  Load() {
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
      threads_.emplace_back([this] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNice);
        while (!stop_) {
        }
      });
    }
  }
  ~Load() {
    stop_ = true;
    for (auto& thread : threads_) thread.join();
  }

 private:
  static constexpr int kNice = 10;
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> threads_;
};

TEST_F(TimedGameWindow, SoundsAWholeMatchWithoutAGapOrALongerToneOnAMachineUnderLoad) {
  const std::string audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio), OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  {
    const Load load;
    for (const char* key : {"1", "a", "d", "i"}) press(key);
    expect_shows(screen_after("1adi"), "the title menu after the match");
  }
  x_tool({"xdotool", "keydown", "x"});
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  expect_the_matchs_sound(audio);
}

struct AudioCase {
  std::string name;
  Environment environment;  // beside the test's own
};

void PrintTo(const AudioCase& audio, std::ostream* out) {
  *out << audio.name;
}

class WindowWithoutAudio : public GameWindow, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(WindowWithoutAudio, LeavesTheGameSilentAndStandardErrorClean) {
  // The machine has neither a sound card nor a sound server: ALSA, sndio (over
  // ALSA) and PipeWire's client library would print their failures, when the
  // window opens the audio output and at the first tone, a practice click.
  Environment environment = GetParam().environment;
  const std::filesystem::path runtime = folder_.path() / "runtime";
  std::filesystem::create_directories(runtime);
  if (!environment.contains("XDG_RUNTIME_DIR")) environment["XDG_RUNTIME_DIR"] = runtime.string();
  ASSERT_NO_FATAL_FAILURE(start_game(environment));
  expect_shows(screen_after(""), "the title menu");
  press("3");
  press("i");
  expect_shows(screen_after("3i"), "practice after a click");
  press("x");
  expect_shows(screen_after("3ix"), "the title menu after practice");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("3ixx"));
  EXPECT_EQ(error(), "");
}

// An empty variable is an unset one. A runtime folder without PipeWire's socket is
// the test's own; without any, PipeWire looks in none.
INSTANTIATE_TEST_SUITE_P(
    Drivers, WindowWithoutAudio,
    ::testing::Values(
        AudioCase{"TheMachinesOwn", {{"SDL_AUDIODRIVER", std::nullopt}}},
        AudioCase{"TheMachinesOwnWithoutARuntimeFolder",
                  {{"SDL_AUDIODRIVER", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}}},
        AudioCase{"Empty", {{"SDL_AUDIODRIVER", ""}}},
        AudioCase{"Alsa", {{"SDL_AUDIODRIVER", "alsa"}}},
        AudioCase{"Sndio", {{"SDL_AUDIODRIVER", "sndio"}}},
        AudioCase{"PipeWire", {{"SDL_AUDIODRIVER", "pipewire"}}},
        AudioCase{"PipeWireRemoteMissing",
                  {{"SDL_AUDIODRIVER", std::nullopt}, {"PIPEWIRE_REMOTE", "/nonexistent/pw"}}},
        AudioCase{"NoSuchDriver", {{"SDL_AUDIODRIVER", "no-such-driver"}}}),
    [](const auto& info) { return info.param.name; });

// Each click within a millisecond says little of a delay a little too long for
// every tone; their mean over a whole match says it to a tenth of one.
TEST_F(TimedGameWindow, SoundsTheClicksOfALongMatchWithoutBias) {
  const std::filesystem::path file = folder_.path() / "long-match.keys";
  {
    std::ofstream keys(file);
    keys << "1";
    for (char circle : std::string("cbahgfedonmlkji")) keys << "{Wait 150}" << circle;
    keys << "{Wait 5000}x";
  }
  const std::string audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio), OutputTo::Captured,
                                     {"--quit-at-end", "--watch", file.string()}));
  const auto exit = wait_for_end(milliseconds(15000));
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  const Capture sound = captured_audio(audio);
  // Fifteen clicks, each followed by the silence until the next key, then the fanfare.
  ASSERT_GE(sound.runs.size(), 30u);
  double total_error = 0;
  for (std::size_t click = 0; click < 15; ++click) {
    const glimtok::testing::Run& run = sound.runs[2 * click];
    ASSERT_TRUE(run.sounding) << "click " << click + 1;
    if (elapsed_time_checked()) {
      EXPECT_NEAR(run.length, kClickSamples, kMillisecondSamples) << "click " << click + 1;
    }
    total_error += run.length - kClickSamples;
  }
  if (elapsed_time_checked()) {
    EXPECT_NEAR(total_error / 15, 0.0, kMillisecondSamples / 10) << "the clicks' mean error";
  }
}

// How many of the process's threads are SDL's audio threads.
int audio_threads(pid_t pid) {
  int count = 0;
  std::error_code ignored;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
    if (ReadFile(task.path() / "comm").starts_with("SDLAudio")) ++count;
  }
  return count;
}

// Waits until the process has that many audio threads; how long it took, or nothing.
std::optional<milliseconds> until_audio_threads(pid_t pid, int count, milliseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < timeout) {
    if (audio_threads(pid) == count) {
      return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  return std::nullopt;
}

TEST_F(GameWindow, ShowsTheFirstClicksPictureBeforeTheAudioDeviceOpens) {
  // SDL's disk driver opens its file as the device opens; a FIFO that nobody
  // reads holds that opening for as long as the test likes.
  const std::filesystem::path fifo = folder_.path() / "audio.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(fifo.string()), OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  press("3");
  expect_shows(screen_after("3"), "the practice board");
  press("a");
  expect_shows(screen_in_last_delay("3a"), "the shaded circle, while the device opens");

  // Let the device open and play, and the game go on to its end.
  std::thread reader([&fifo] {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
  });
  expect_shows(screen_after("3a"), "the board after the click");
  press("x");
  expect_shows(screen_after("3ax"), "the title menu again");
  x_tool({"xdotool", "keydown", "x"});
  const auto exit = wait_for_end();
  reader.join();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
}

const std::string kSpeakerNotOpenedLine =
    "glimtok: no sound: the audio device did not open within half a second\n";

// A device whose opening never ends, as under a sound server that hangs: the
// game waits for it only at the first click, plays on in silence and says so
// once, however many clicks follow.
TEST_F(GameWindow, PlaysOnSilentlyWhenTheAudioDeviceDoesNotOpen) {
  const std::filesystem::path fifo = folder_.path() / "audio.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(fifo.string())));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  expect_shows(screen_after("1"), "the match");
  // D comes while the device is being opened for A's click.
  x_tool({"xdotool", "key", "--delay", "100", "a", "d"});
  expect_shows(screen_after("1ad"), "the board after two moves");
  press("i");
  expect_shows(screen_after("1adi"), "the title menu after the match and its fanfare");
  EXPECT_EQ(audio_threads(game_->pid()), 0);
  EXPECT_EQ(error(), kSpeakerNotOpenedLine);
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1adix"));
  EXPECT_EQ(error(), kSpeakerNotOpenedLine);
}

TEST_F(GameWindow, OpensNoAudioDeviceOverAWholeMatchWhenMuted) {
  // The disk driver would make its file as the device opened.
  const std::filesystem::path audio = folder_.path() / "audio.raw";
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio.string()), OutputTo::Captured, {"--mute"}));
  expect_shows(screen_after(""), "the title menu");
  std::string typed;
  for (const char* key : {"1", "a", "d", "i"}) {
    press(key);
    typed += key;
    expect_shows(screen_after(typed), "after " + typed);
    // A device opened for a click would stay a second after it.
    EXPECT_EQ(audio_threads(game_->pid()), 0) << "after " << typed;
  }
  EXPECT_FALSE(std::filesystem::exists(audio)) << "the disk driver's file";
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1adix"));
  EXPECT_FALSE(std::filesystem::exists(audio)) << "the disk driver's file";
  EXPECT_EQ(error(), "");
}

TEST_F(TimedGameWindow, RunsNoAudioThreadWhileNothingSoundsAndPlaysEachClickWhole) {
  const std::string audio = (folder_.path() / "audio.raw").string();
  ASSERT_NO_FATAL_FAILURE(start_game(disk_audio(audio)));
  expect_shows(screen_after(""), "the title menu");
  EXPECT_EQ(audio_threads(game_->pid()), 0) << "at the title, before any sound";
  press("3");
  expect_shows(screen_after("3"), "practice mode");
  EXPECT_EQ(audio_threads(game_->pid()), 0);
  for (const char* key : {"i", "j"}) {
    press(key);
    ASSERT_TRUE(until_audio_threads(game_->pid(), 1, milliseconds(2000))) << key;
    // The device closes a second after the click was heard, not before.
    const auto closed = until_audio_threads(game_->pid(), 0, milliseconds(4000));
    ASSERT_TRUE(closed) << key;
    if (elapsed_time_checked()) {
      EXPECT_GE(*closed, milliseconds(900)) << key;
    }
    // Each opening starts the disk driver's file afresh: this click alone, whole.
    const Capture sound = captured_audio(audio);
    ASSERT_GE(sound.runs.size(), 1u) << key;
    EXPECT_TRUE(sound.runs[0].sounding);
    if (elapsed_time_checked()) {
      EXPECT_NEAR(sound.runs[0].length, kClickSamples, kMillisecondSamples) << key;
    }
    EXPECT_EQ(sound.runs.size(), 2u) << key << ": the click, then silence";
  }
  expect_shows(screen_after("3ij"), "practice mode after two clicks");
  request_close(display_->name(), std::stoul(window_));
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(error(), "");
}

}  // namespace
}  // namespace glimtok::sdl
