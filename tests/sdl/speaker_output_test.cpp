// The speaker as it reaches the audio device, captured by SDL's disk driver.
// That driver is not paced by the wall clock, so everything is measured in
// samples of the stream it writes.

#include "host/sdl/speaker_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/clock/program_clock.h"
#include "support/audio_stream.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::sdl {
namespace {

using glimtok::testing::runs_of;
using glimtok::testing::sign_changes;
using host::ProgramClock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Runs a speaker through the disk driver and hands back the written stream.
class TimedDiskSpeaker : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch_.path());
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    // The disk driver announces itself on the log.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    ASSERT_TRUE(speaker_.open());
    ASSERT_EQ(speaker_.sample_rate_hz(), 44100u);
  }
  void TearDown() override {
    speaker_.close();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }

  // Lets the device render `samples`, closes it and reads what it wrote.
  std::vector<std::int16_t> captured(std::uint64_t samples) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (speaker_.rendered_samples() < samples && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(5));
    }
    speaker_.close();
    const std::string bytes = glimtok::testing::ReadFile(path_);
    std::vector<std::int16_t> stream(bytes.size() / 2);
    std::memcpy(stream.data(), bytes.data(), stream.size() * 2);
    return stream;
  }

  glimtok::testing::ScratchFolder scratch_{"glimtok-speaker"};
  std::filesystem::path path_ = scratch_.path() / "speaker.raw";
  SpeakerOutput speaker_;
};

// What the program does: a tone (or NoSound) and the Delay that follows.
struct Step {
  std::uint32_t frequency_hz;  // 0: NoSound
  std::uint32_t delay_ms;
};

// Plays the steps on the program's clock, the host waking from each delay
// late by a varying fraction of a millisecond.
void play(SpeakerOutput& speaker, const std::vector<Step>& steps) {
  ProgramClock clock;
  auto now = ProgramClock::Clock::now();
  const microseconds late[] = {microseconds(300), microseconds(700), microseconds(1100)};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    speaker.change(steps[i].frequency_hz, clock.program_time_at(now));
    now = clock.start_delay(steps[i].delay_ms, now) + late[i % 3];
    clock.end_delay(now);
  }
}

// Samples at 44100 Hz in a number of milliseconds.
constexpr std::uint64_t samples(std::uint64_t ms) {
  return 44100 * ms / 1000;
}

TEST_F(TimedDiskSpeaker, AClickIsFiftyMillisecondsToTheSample) {
  // Two moves in quick succession: two clicks of 50 Hz for 50 ms.
  play(speaker_, {{50, 50}, {0, 30}, {50, 50}, {0, 0}});
  const auto stream = captured(samples(330));
  std::vector<glimtok::testing::Run> tones;
  for (const auto& run : runs_of(stream)) {
    if (run.sounding) tones.push_back(run);
  }
  ASSERT_EQ(tones.size(), 2u);
  for (const auto& tone : tones) {
    EXPECT_EQ(tone.length, 2205u) << "50 ms at 44100 Hz";
    EXPECT_EQ(sign_changes(stream, tone.start, tone.length), 4);
  }
  EXPECT_EQ(tones[1].start - (tones[0].start + tones[0].length), 1323u) << "30 ms between";
}

TEST_F(TimedDiskSpeaker, TheFanfareChangesPitchWithNoGapAndKeepsItsPause) {
  play(speaker_, {{600, 200}, {900, 100}, {0, 200}, {600, 200}, {900, 400}, {0, 0}});
  const auto stream = captured(samples(1300));
  std::vector<glimtok::testing::Run> runs = runs_of(stream);
  // Leading silence, a figure, the pause, a figure, trailing silence.
  ASSERT_EQ(runs.size(), 5u);
  const glimtok::testing::Run& first = runs[1];
  const glimtok::testing::Run& pause = runs[2];
  const glimtok::testing::Run& second = runs[3];
  EXPECT_EQ(first.length, 8820u + 4410u);
  EXPECT_EQ(pause.length, 8820u);
  EXPECT_EQ(second.length, 8820u + 17640u);
  // The pitch changes where the delay ends: 600 Hz before, 900 Hz after.
  EXPECT_EQ(sign_changes(stream, first.start, 8820), 239);
  EXPECT_EQ(sign_changes(stream, first.start + 8820, 4410), 179);
  EXPECT_EQ(sign_changes(stream, second.start, 8820), 239);
  EXPECT_EQ(sign_changes(stream, second.start + 8820, 17640), 719);
}

TEST_F(TimedDiskSpeaker, SilenceStopsTheToneAtOnce) {
  speaker_.change(440, {ProgramClock::Clock::now(), true});
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Let it sound well past the latency, then silence it.
  while (speaker_.rendered_samples() < 8820 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  speaker_.silence();
  const std::uint64_t silenced_by = speaker_.rendered_samples() + 4096;
  const auto stream = captured(silenced_by + 8820);
  ASSERT_GT(stream.size(), silenced_by);
  for (std::size_t i = silenced_by; i < stream.size(); ++i) ASSERT_EQ(stream[i], 0) << i;
}

// The stream as the disk driver wrote it since the device last opened.
std::vector<std::int16_t> written(const std::filesystem::path& path) {
  const std::string bytes = glimtok::testing::ReadFile(path);
  std::vector<std::int16_t> stream(bytes.size() / 2);
  std::memcpy(stream.data(), bytes.data(), stream.size() * 2);
  return stream;
}

std::vector<glimtok::testing::Run> tones_in(const std::vector<std::int16_t>& stream) {
  std::vector<glimtok::testing::Run> tones;
  for (const auto& run : runs_of(stream)) {
    if (run.sounding) tones.push_back(run);
  }
  return tones;
}

TEST_F(TimedDiskSpeaker, ClosesASecondAfterTheLastSoundWasHeardAndPlaysItWholeFirst) {
  EXPECT_FALSE(speaker_.close_due()) << "nothing has sounded yet";
  play(speaker_, {{50, 50}, {0, 0}});
  const auto due = speaker_.close_due();
  ASSERT_TRUE(due);
  speaker_.close_if_quiet(*due - milliseconds(1));
  EXPECT_TRUE(speaker_.is_open()) << "closed before its time";
  std::this_thread::sleep_until(*due);
  speaker_.close_if_quiet(ProgramClock::Clock::now());
  EXPECT_FALSE(speaker_.is_open());

  const auto stream = written(path_);
  const auto tones = tones_in(stream);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].length, 2205u) << "the click whole, 50 ms to the sample";
  // Then the second of silence, played out before the device closed.
  EXPECT_GE(stream.size() - (tones[0].start + tones[0].length), 44100u * 95 / 100);

  // The next tone opens it again, and sounds whole too.
  ASSERT_TRUE(speaker_.open());
  play(speaker_, {{50, 50}, {0, 0}});
  const auto again = tones_in(captured(samples(330)));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].length, 2205u);
}

TEST_F(TimedDiskSpeaker, AToneMadeWhileTheDeviceOpenedLandsWhereARunningDeviceWouldHavePutIt) {
  speaker_.close();
  // The program's Sound came 4 ms ago; the device opens only now.
  const auto made = ProgramClock::Clock::now() - milliseconds(4);
  ASSERT_TRUE(speaker_.open());
  speaker_.change(440, {made, true});
  speaker_.change(0, {made + milliseconds(100), false});
  const auto tones = tones_in(captured(samples(400)));
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].length, 4410u);
  // On a running device it is heard the lead (a buffer and a margin) after it
  // was made; the fresh stream starts now, so it begins 4 ms (and the
  // opening's time) sooner than that.
  const std::uint64_t latency = speaker_.lead_samples();
  ASSERT_GT(latency, samples(4));
  // Up to 4 ms later: since the device opens on a thread of its own, the tone lands
  // 2.6-2.8 ms later than this in most runs, about one of the device's 128-sample
  // buffers. A lead counted twice, the fault this guards against, is far beyond.
  EXPECT_LE(tones[0].start, latency);
  EXPECT_GE(tones[0].start + samples(10), latency - samples(4));
}

// The speaker on a disk driver paced like a device (3 ms per buffer of
// 2.9 ms), with the moment each buffer was handed to it: the driver writes a
// buffer as soon as the speaker has rendered it, which a watcher sees from the
// count of rendered samples.
class TimedPacedDiskSpeaker : public TimedDiskSpeaker {
 protected:
  struct Handover {
    ProgramClock::Clock::time_point time;
    std::uint64_t first_sample;
    std::uint64_t end_sample;
  };

  void SetUp() override {
    ::setenv("SDL_DISKAUDIODELAY", "3", 1);
    TimedDiskSpeaker::SetUp();
    watcher_ = std::thread([this] { watch(); });
  }
  void TearDown() override {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    ::unsetenv("SDL_DISKAUDIODELAY");
    TimedDiskSpeaker::TearDown();
  }

  void watch() {
    std::uint64_t seen = speaker_.rendered_samples();
    while (!stop_) {
      const std::uint64_t now = speaker_.rendered_samples();
      if (now != seen) {
        std::lock_guard lock(mutex_);
        handovers_.push_back({ProgramClock::Clock::now(), seen, now});
        seen = now;
      }
      std::this_thread::sleep_for(microseconds(100));
    }
  }

  // When the stream's sample was handed to the device, and so began to sound.
  std::optional<ProgramClock::Clock::time_point> handed_over(std::uint64_t sample) {
    std::lock_guard lock(mutex_);
    for (const Handover& handover : handovers_) {
      if (sample >= handover.first_sample && sample < handover.end_sample) {
        return handover.time +
               std::chrono::nanoseconds((sample - handover.first_sample) * 1'000'000'000u / 44100);
      }
    }
    return std::nullopt;
  }

  std::thread watcher_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::vector<Handover> handovers_;
};

TEST_F(TimedPacedDiskSpeaker, SoundsAKeysClickWithin12msOfTheKeyAndFiftyMillisecondsLong) {
  // The device settled into its pace.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (speaker_.rendered_samples() < samples(100) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(2));
  }
  // Five keys, each a click as the host plays it: the tone at the key, its
  // end when the delay is over, a little late.
  std::vector<ProgramClock::Clock::time_point> keys;
  for (int key = 0; key < 5; ++key) {
    ProgramClock clock;
    const auto pressed = ProgramClock::Clock::now();
    keys.push_back(pressed);
    speaker_.change(50, clock.program_time_at(pressed));
    const auto end = clock.start_delay(50, pressed);
    std::this_thread::sleep_until(end + microseconds(500));
    clock.end_delay(ProgramClock::Clock::now());
    speaker_.change(0, clock.program_time_at(ProgramClock::Clock::now()));
    std::this_thread::sleep_for(milliseconds(150 + 37 * key));
  }
  const auto written = captured(speaker_.rendered_samples() + samples(50));
  const auto tones = tones_in(written);
  ASSERT_EQ(tones.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(tones[i].length, 2205u) << "key " << i + 1 << ": 50 ms to the sample";
    const auto sounded = handed_over(tones[i].start);
    ASSERT_TRUE(sounded) << "key " << i + 1;
    const auto after_key = *sounded - keys[i];
    EXPECT_GE(after_key, microseconds(0)) << "key " << i + 1 << " sounded before it was pressed";
    EXPECT_LE(after_key, milliseconds(12))
        << "key " << i + 1 << ": " << std::chrono::duration_cast<microseconds>(after_key).count()
        << " us to its sound";
  }
}

TEST_F(TimedDiskSpeaker, AChangeLaterThanTheLeadMovesTheRestOfItsRunOnWithTheirLengths) {
  // A click whose end comes long after the stream has passed it, as from a
  // host held up for 200 ms, then a pause and a second click on time after it.
  const auto pressed = ProgramClock::Clock::now();
  speaker_.change(50, {pressed, true});
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (speaker_.rendered_samples() < samples(250) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  speaker_.change(0, {pressed + milliseconds(50), false});
  speaker_.change(50, {pressed + milliseconds(80), false});
  speaker_.change(0, {pressed + milliseconds(130), false});
  const auto tones = tones_in(captured(speaker_.rendered_samples() + samples(300)));
  ASSERT_EQ(tones.size(), 2u) << "the pause is kept";
  EXPECT_GT(tones[0].length, 2205u) << "the click that was on lasts until the late end";
  EXPECT_EQ(tones[1].start - (tones[0].start + tones[0].length), 1323u) << "30 ms between";
  EXPECT_EQ(tones[1].length, 2205u);
}

// Standard error of this process while `action` runs.
template <typename Action>
std::string standard_error_of(Action action) {
  std::fflush(stderr);
  const glimtok::testing::ScratchFolder folder{"glimtok-stderr"};
  std::filesystem::create_directories(folder.path());
  const std::filesystem::path name = folder.path() / "stderr";
  const int capture = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(capture, STDERR_FILENO);
  action();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(capture);
  return glimtok::testing::ReadFile(name);
}

TEST(NoAudioDevice, LeavesTheSpeakerSilentAndStandardErrorClean) {
  // The drivers this machine has, whichever they are: on one without a sound
  // card or sound server, ALSA would otherwise print its failures.
  ::unsetenv("SDL_AUDIODRIVER");
  SpeakerOutput speaker;
  const std::string error = standard_error_of([&] {
    speaker.open();
    speaker.change(440, {ProgramClock::Clock::now(), true});
    speaker.close();
  });
  EXPECT_EQ(error, "");

  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SpeakerOutput missing;
  const std::string missing_error = standard_error_of([&] {
    EXPECT_FALSE(missing.open());
    missing.change(440, {ProgramClock::Clock::now(), true});
  });
  EXPECT_EQ(missing_error, "");
  ::unsetenv("SDL_AUDIODRIVER");
}

// Muted, the speaker opens no device (SDL's disk driver would make its file
// as one opened); unmuted, the next tone opens one and sounds at once.
TEST(MutedSpeaker, OpensNoDeviceUntilUnmutedAndThenAtTheNextTone) {
  glimtok::testing::ScratchFolder scratch{"glimtok-muted-speaker"};
  std::filesystem::create_directories(scratch.path());
  const std::filesystem::path path = scratch.path() / "speaker.raw";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  SpeakerOutput speaker;
  speaker.set_volume(0);
  EXPECT_FALSE(speaker.begin_opening({}));
  EXPECT_FALSE(speaker.open());
  EXPECT_FALSE(speaker.is_open());
  EXPECT_FALSE(std::filesystem::exists(path));

  speaker.set_volume(100);
  ASSERT_TRUE(speaker.open());
  play(speaker, {{50, 50}, {0, 0}});
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (speaker.rendered_samples() < samples(200) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  speaker.close();
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  const std::string bytes = glimtok::testing::ReadFile(path);
  std::vector<std::int16_t> stream(bytes.size() / 2);
  std::memcpy(stream.data(), bytes.data(), stream.size() * 2);
  int tones = 0;
  for (const auto& run : runs_of(stream)) tones += run.sounding ? 1 : 0;
  EXPECT_EQ(tones, 1) << "the click after unmuting";
}

}  // namespace
}  // namespace glimtok::sdl
