#include "host/web/speaker_output.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

namespace glimtok::web {
namespace {

// The page's side, in JavaScript (kept as written: a formatter would break its operators).
// audio_now: the page's audio stream position, in samples; negative while
// there is no sound to be had (no key pressed yet, muted, or the page hidden).
// clang-format off
EM_JS(double, audio_now, (), { return Module.glimtokAudio.now(); });
EM_JS(int, audio_rate, (), { return Module.glimtokAudio.rate(); });
EM_JS(void, audio_play, (const std::int16_t* samples, int count, double start_sample, int loop), {
  Module.glimtokAudio.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count), start_sample,
                           loop != 0);
});
EM_JS(void, audio_stop, (), { Module.glimtokAudio.stop(); });
EM_JS(void, audio_cut, (double sample), { Module.glimtokAudio.cut(sample); });
// clang-format on

}  // namespace

std::uint64_t SpeakerOutput::stream_sample(Clock::time_point time) const {
  return host::sample_at(time, anchor_time_, anchor_sample_, sample_rate_hz_);
}

std::uint64_t SpeakerOutput::position_at(std::uint64_t log_ms) const {
  return (std::max(log_ms, base_ms_) - base_ms_) * sample_rate_hz_ / 1000;
}

void SpeakerOutput::change(std::uint32_t frequency_hz, std::uint64_t log_ms,
                           host::ProgramClock::Moment when) {
  const std::uint32_t previous_hz = frequency_hz_;
  frequency_hz_ = frequency_hz;
  if (looping_ && generator_) {
    // The tone that went on through a key wait ends here; the wave goes on afresh.
    const std::uint64_t cut = std::max(stream_sample(when.time), base_sample_);
    audio_cut(static_cast<double>(cut));
    base_sample_ = cut;
    base_ms_ = log_ms;
    generator_.emplace(sample_rate_hz_, kAmplitude);
    generator_->schedule(0, previous_hz);
  }
  looping_ = false;
  // A new mapping only out of silence after a key wait, so that a cue keeps its lengths exactly.
  if (!generator_ || (when.caught_up && previous_hz == 0)) {
    const double now = audio_now();
    if (now < 0) {
      generator_.reset();
      return;
    }
    sample_rate_hz_ = static_cast<std::uint32_t>(audio_rate());
    anchor_time_ = when.time;
    anchor_sample_ =
        std::max(static_cast<std::uint64_t>(now) +
                     sample_rate_hz_ * static_cast<std::uint64_t>(kLatencyMargin.count()) / 1000,
                 played_until_);
  }
  if (previous_hz == 0) {
    // Out of silence the wave starts afresh, so the silence before it need not be rendered.
    base_sample_ = std::max(stream_sample(when.time), played_until_);
    base_ms_ = log_ms;
    generator_.emplace(sample_rate_hz_, kAmplitude);
  }
  generator_->schedule(position_at(log_ms), frequency_hz);
}

void SpeakerOutput::play(std::uint64_t end_sample, bool loop) {
  const std::uint64_t start = base_sample_ + generator_->position();
  if (end_sample <= start) return;
  std::vector<std::int16_t> samples(end_sample - start);
  generator_->render(samples);
  audio_play(samples.data(), static_cast<int>(samples.size()), static_cast<double>(start),
             loop ? 1 : 0);
  played_until_ = end_sample;
}

void SpeakerOutput::hold_until(std::uint64_t until_ms) {
  if (!generator_ || frequency_hz_ == 0) return;
  play(base_sample_ + position_at(until_ms), false);
}

void SpeakerOutput::hold_open() {
  if (!generator_ || frequency_hz_ == 0) return;
  // After a whole second of samples the square wave's phase is where it began,
  // so that second repeated is the tone going on.
  const std::uint64_t start = base_sample_ + generator_->position();
  play(start + sample_rate_hz_, true);
  looping_ = true;
}

void SpeakerOutput::silence() {
  audio_stop();
  generator_.reset();
  frequency_hz_ = 0;
  looping_ = false;
}

}  // namespace glimtok::web
