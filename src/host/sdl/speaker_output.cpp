#include "host/sdl/speaker_output.h"

#include <SDL.h>

#include <algorithm>
#include <type_traits>

#include "device_opening.h"

namespace glimtok::sdl {

static_assert(std::is_same_v<SDL_AudioDeviceID, std::uint32_t>, "the header keeps the id so");

namespace {

constexpr int kRequestedRateHz = 44100;
// 2.9 ms at 44100 Hz: a key's sound within 12 ms of it needs a buffer well below
// the 11.6 ms of 512 samples; a device may give a larger one.
constexpr int kRequestedBufferSamples = 128;

}  // namespace

SpeakerOutput::SpeakerOutput() = default;

SpeakerOutput::~SpeakerOutput() {
  close();
}

bool SpeakerOutput::open() {
  if (begin_opening({})) opening_->wait();
  return finish_opening();
}

bool SpeakerOutput::begin_opening(std::function<void()> finished) {
  // Muted, nothing would be heard: no device, and no audio thread.
  if (is_open() || opening_ || unavailable_ || amplitude_ == 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kRequestedRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kRequestedBufferSamples;
  wanted.callback = &SpeakerOutput::fill;
  wanted.userdata = this;
  // The device opens paused: fill is not called before the generator is made below.
  opening_ = std::make_unique<DeviceOpening>(wanted, driver_started_, std::move(finished));
  return true;
}

bool SpeakerOutput::opening() const {
  return opening_ && !opening_->finished();
}

bool SpeakerOutput::finish_opening() {
  if (!opening_ || !opening_->finished()) return is_open();
  const OpenedDevice opened = opening_->take();
  opening_.reset();
  device_ = opened.device;
  if (!driver_started_) {
    driver_started_ = opened.driver_running;
    // Asked once: a machine without a device does not grow one between two clicks.
    unavailable_ = !driver_started_;
  }
  if (device_ == 0) return false;
  {
    std::lock_guard lock(mutex_);
    sample_rate_hz_ = static_cast<std::uint32_t>(opened.obtained.freq);
    generator_.emplace(sample_rate_hz_, amplitude_);
    filled_ = anchored_ = false;
    period_samples_ = opened.obtained.samples;
    quiet_since_.reset();
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SpeakerOutput::give_up_opening() {
  if (!opening_) return;
  opening_->give_up();
  opening_.reset();
  // The driver is the opening's to stop now; and a device that did not open
  // in time is not waited for again at every first click.
  driver_started_ = false;
  unavailable_ = true;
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
  give_up_opening();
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
