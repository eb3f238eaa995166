#pragma once
// The speaker on the computer's audio output. The device runs from opening
// to closing without a pause, so its stream is a clock: each change of the
// speaker is stamped with the program's time and mapped onto the stream as
// little ahead of what is heard as the device needs (its buffer, as it asks
// for samples, and the host's measured lateness), and lands at that sample
// whatever the buffer size. The device is open only while the speaker is in
// use: the host opens it for a tone and closes it after a second of silence,
// so that no audio thread runs while nothing sounds.

#include <chrono>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "host/clock/program_clock.h"
#include "host/sound/tone_generator.h"

namespace glimtok::sdl {

class DeviceOpening;

class SpeakerOutput {
 public:
  using Clock = host::ProgramClock::Clock;

  SpeakerOutput();
  SpeakerOutput(const SpeakerOutput&) = delete;
  SpeakerOutput& operator=(const SpeakerOutput&) = delete;
  ~SpeakerOutput();

  // Opens the audio device (the driver that SDL_AUDIODRIVER names, or the
  // first that works of those that cannot litter standard error) and waits
  // for it; false when there is none, and then the speaker stays silent.
  bool open();
  // The same, on a thread of its own: true when an opening has begun (not
  // when open, muted, or without a device); `finished` is called from that
  // thread when it has finished, and then finish_opening() takes the device.
  bool begin_opening(std::function<void()> finished);
  // Whether an opening has begun and not finished.
  bool opening() const;
  // Takes the device of an opening that has finished; whether one is open.
  bool finish_opening();
  // An opening that did not finish in time is given up, and the speaker stays silent.
  void give_up_opening();
  // Closes the device (giving up an opening) and lets the audio drivers go.
  void close();
  bool is_open() const { return device_ != 0; }

  // When the device may close: a second after the last sound was heard;
  // nothing while it sounds, or when it is closed.
  std::optional<Clock::time_point> close_due() const;
  // Closes the device (keeping the driver for the next opening) if it is due
  // at `now` and nothing is left to play.
  void close_if_quiet(Clock::time_point now);

  // The speaker sounds `frequency_hz` (0: silent) from the program's moment `when` on.
  void change(std::uint32_t frequency_hz, host::ProgramClock::Moment when);
  // Silent at once.
  void silence();

  // The loudness from the next opening on: 0 to 100, where 100 is kAmplitude.
  // At 0 (muted) no device opens.
  void set_volume(int percent);

  // The number of samples rendered so far, and their rate.
  std::uint64_t rendered_samples();
  std::uint32_t sample_rate_hz() const { return sample_rate_hz_; }

  // How far ahead of what is heard a change lands: what the device takes at a
  // time (its buffer, as it asks for samples), and a margin for the lateness
  // of the program's time behind the wall clock (the host's late wake-ups) as
  // measured on the changes so far.
  std::uint64_t lead_samples();

  static constexpr std::int16_t kAmplitude = 3000;
  // The margin: the most lateness seen and this much, within these bounds.
  static constexpr auto kMarginOverLateness = std::chrono::milliseconds(1);
  static constexpr auto kLeastMargin = std::chrono::milliseconds(5);
  static constexpr auto kMostMargin = std::chrono::milliseconds(10);
  // Silence this long after the last sound closes the device; far beyond
  // the latency, so that all that was heard is played out whole.
  static constexpr auto kQuietBeforeClosing = std::chrono::seconds(1);

 private:
  static void fill(void* self, std::uint8_t* stream, int length_bytes);
  std::uint64_t stream_sample(Clock::time_point time) const;
  std::chrono::nanoseconds margin() const;
  std::uint64_t lead() const;  // lead_samples(), with the mutex held
  void close_device();

  std::uint32_t device_ = 0;                // SDL's device id; 0 for none
  std::unique_ptr<DeviceOpening> opening_;  // one begun and not yet taken
  bool driver_started_ = false;             // SDL's audio, on the driver that gave a device
  bool unavailable_ = false;                // no driver gave one: the speaker stays silent
  // When the last sound ends as heard: its stop, a latency after the program
  // made it. The main thread's alone (silence(), which signals call, leaves it).
  std::optional<Clock::time_point> quiet_since_;
  std::int16_t amplitude_ = kAmplitude;
  std::uint32_t sample_rate_hz_ = 0;

  std::mutex mutex_;  // guards what follows, shared with the audio thread
  std::optional<host::ToneGenerator> generator_;
  // The most samples the device asked for at once since it opened.
  std::uint64_t period_samples_ = 0;
  // How far the program's time has run behind the wall clock at a change: at
  // most in this run of tones, and as weighed over the runs before; kept from
  // one opening to the next.
  Clock::duration run_lateness_{};
  Clock::duration lateness_{};
  // The audio clock: when the device last asked for samples, and from where.
  bool filled_ = false;
  Clock::time_point fill_time_{};
  std::uint64_t fill_start_ = 0;
  // The program's time `anchor_time_` corresponds to stream sample `anchor_sample_`.
  bool anchored_ = false;
  Clock::time_point anchor_time_{};
  std::uint64_t anchor_sample_ = 0;
};

}  // namespace glimtok::sdl
