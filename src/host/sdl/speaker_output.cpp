#include "host/sdl/speaker_output.h"

#include "audio_drivers.h"
#include "host/sdl/quiet_standard_error.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace glimtok::sdl {

static_assert(std::is_same_v<SDL_AudioDeviceID, std::uint32_t>, "the header keeps the id so");

namespace {

constexpr int kRequestedRateHz = 44100;
// 2.9 ms at 44100 Hz: a key's sound within 12 ms of it needs a buffer well below
// the 11.6 ms of 512 samples; a device may give a larger one.
constexpr int kRequestedBufferSamples = 128;

}  // namespace

bool SpeakerOutput::open() {
  if (is_open()) return true;
  if (unavailable_) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kRequestedRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kRequestedBufferSamples;
  wanted.callback = &SpeakerOutput::fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // The device opens paused: fill is not called before the generator is made below.
  const auto open_device = [&] {
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  };
  const QuietStandardError quiet;
  if (driver_started_) {
    device_ = open_device();
  } else {
    for (const std::string& driver : driver_candidates()) {
      if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) continue;
      device_ = open_device();
      if (device_ != 0) break;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    driver_started_ = device_ != 0;
    // Asked once: a machine without a device does not grow one between two clicks.
    unavailable_ = device_ == 0;
  }
  if (device_ == 0) return false;
  {
    std::lock_guard lock(mutex_);
    sample_rate_hz_ = static_cast<std::uint32_t>(obtained.freq);
    generator_.emplace(sample_rate_hz_, amplitude_);
    filled_ = anchored_ = false;
    period_samples_ = obtained.samples;
    quiet_since_.reset();
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SpeakerOutput::set_volume(int percent) {
  amplitude_ = static_cast<std::int16_t>(kAmplitude * std::clamp(percent, 0, 100) / 100);
}

void SpeakerOutput::close_device() {
  if (!is_open()) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  std::lock_guard lock(mutex_);
  generator_.reset();
  quiet_since_.reset();
}

void SpeakerOutput::close() {
  close_device();
  if (driver_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  driver_started_ = false;
}

std::optional<SpeakerOutput::Clock::time_point> SpeakerOutput::close_due() const {
  if (!is_open() || !quiet_since_) return std::nullopt;
  return *quiet_since_ + kQuietBeforeClosing;
}

void SpeakerOutput::close_if_quiet(Clock::time_point now) {
  const auto due = close_due();
  if (!due || now < *due) return;
  {
    std::lock_guard lock(mutex_);
    if (!generator_ || !generator_->idle()) return;
  }
  close_device();
}

std::uint64_t SpeakerOutput::stream_sample(Clock::time_point time) const {
  return host::sample_at(time, anchor_time_, anchor_sample_, sample_rate_hz_);
}

std::chrono::nanoseconds SpeakerOutput::margin() const {
  return std::clamp(
      std::chrono::duration_cast<std::chrono::nanoseconds>(lateness_) + kMarginOverLateness,
      std::chrono::nanoseconds(kLeastMargin), std::chrono::nanoseconds(kMostMargin));
}

std::uint64_t SpeakerOutput::lead_samples() {
  std::lock_guard lock(mutex_);
  return lead();
}

std::uint64_t SpeakerOutput::lead() const {
  return period_samples_ +
         static_cast<std::uint64_t>(margin().count()) * sample_rate_hz_ / 1'000'000'000u;
}

void SpeakerOutput::change(std::uint32_t frequency_hz, host::ProgramClock::Moment when) {
  std::lock_guard lock(mutex_);
  if (!generator_) return;
  // How far behind the wall clock the program's time runs, at its most.
  if (!when.caught_up) run_lateness_ = std::max(run_lateness_, Clock::now() - when.time);
  // A new anchor only while nothing sounds or waits, so that a run of tones
  // and delays is laid out on one mapping and keeps its lengths exactly.
  const bool anchoring = !anchored_ || (when.caught_up && generator_->idle());
  if (anchoring) {
    // The run before counts whole, those before it less and less, so that a
    // passing load does not hold every later key's sound back for long.
    lateness_ = std::max(run_lateness_, lateness_ * 3 / 4);
    run_lateness_ = {};
  }
  const std::uint64_t lead_samples = lead();
  if (anchoring) {
    const std::uint64_t position = generator_->position();
    std::uint64_t target = 0;
    if (filled_) {
      const auto since_fill_ns =
          std::chrono::duration_cast<std::chrono::nanoseconds>(when.time - fill_time_).count();
      const auto played =
          fill_start_ + static_cast<std::uint64_t>(std::max<std::int64_t>(0, since_fill_ns)) *
                            sample_rate_hz_ / 1'000'000'000u;
      target = std::min(played, position) + lead_samples;
    } else {
      // Nothing played yet: the stream starts about now, so a change that the
      // program made a moment ago (while the device opened) lands that much
      // sooner, where it would have on a device already running.
      const auto ago_ns =
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - when.time).count();
      const auto ago = static_cast<std::uint64_t>(std::max<std::int64_t>(0, ago_ns)) *
                       sample_rate_hz_ / 1'000'000'000u;
      target = lead_samples > ago ? lead_samples - ago : 0;
    }
    anchor_time_ = when.time;
    anchor_sample_ = std::max(target, position);
    anchored_ = true;
  }
  // A change later than the lead allowed for would land where the stream
  // already is, on the heels of the one before, and a run's silences and
  // tones would run together. The rest of the run moves on instead, a margin
  // past where the stream is: only the sound that is on lasts longer.
  const std::uint64_t sample = stream_sample(when.time);
  if (sample < generator_->position()) {
    const std::uint64_t margin_samples =
        static_cast<std::uint64_t>(margin().count()) * sample_rate_hz_ / 1'000'000'000u;
    anchor_sample_ += generator_->position() + margin_samples - sample;
  }
  generator_->schedule(stream_sample(when.time), frequency_hz);
  if (frequency_hz == 0) {
    quiet_since_ =
        when.time + std::chrono::nanoseconds(lead_samples * 1'000'000'000u / sample_rate_hz_);
  } else {
    quiet_since_.reset();
  }
}

void SpeakerOutput::silence() {
  std::lock_guard lock(mutex_);
  if (generator_) generator_->silence();
}

std::uint64_t SpeakerOutput::rendered_samples() {
  std::lock_guard lock(mutex_);
  return generator_ ? generator_->position() : 0;
}

void SpeakerOutput::fill(void* self, std::uint8_t* stream, int length_bytes) {
  auto& output = *static_cast<SpeakerOutput*>(self);
  std::lock_guard lock(output.mutex_);
  std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                  static_cast<std::size_t>(length_bytes) / sizeof(std::int16_t));
  if (!output.generator_) {
    std::fill(samples.begin(), samples.end(), std::int16_t{0});
    return;
  }
  output.fill_time_ = Clock::now();
  output.fill_start_ = output.generator_->position();
  output.filled_ = true;
  // What the device takes at a time is what the stream must lead it by.
  output.period_samples_ = std::max<std::uint64_t>(output.period_samples_, samples.size());
  output.generator_->render(samples);
}

}  // namespace glimtok::sdl
