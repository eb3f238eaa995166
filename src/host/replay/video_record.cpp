/*
 * Turns the screens and speaker changes of a run into a video file on the run's virtual clock. How
 * long a screen lasts is known only when the next arrives, so present() holds one back and writes
 * the one before it, split where the cursor blinks. finish() writes the last one. Sound is run up
 * to a picture's time before that picture is written.
 */
#include "host/replay/video_record.h"

#include <chrono>

namespace glimtok::replay {
namespace {

host::CursorBlink::Clock::time_point at(std::uint64_t virtual_ms) {
  return host::CursorBlink::Clock::time_point{} + std::chrono::milliseconds(virtual_ms);
}

std::uint64_t ms_of(host::CursorBlink::Clock::time_point time) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

}  // namespace

std::variant<std::unique_ptr<VideoRecord>, std::string> VideoRecord::open(
    const std::filesystem::path& path, files::VideoSize size) {
  auto file = files::VideoFile::create(path, size);
  if (auto* error = std::get_if<std::string>(&file)) return *error;
  return std::unique_ptr<VideoRecord>(
      new VideoRecord(std::get<std::unique_ptr<files::VideoFile>>(std::move(file)), size));
}

// wave_ takes the sample rate through file_, so file_ must be declared before it in the class.
VideoRecord::VideoRecord(std::unique_ptr<files::VideoFile> file, files::VideoSize size)
    : file_(std::move(file)),
      size_(size),
      wave_([this](std::span<const std::int16_t> samples) { file_->audio(samples); },
            file_->sample_rate()),
      frame_(static_cast<std::size_t>(size.width) * size.height) {}

void VideoRecord::present(std::uint64_t virtual_ms, const machine::VideoMemory& video) {
  // A screen from 100 ms followed by one at 250 is shown for 150 ms; one replaced within the same
  // millisecond is not written.
  if (waiting_ && virtual_ms > waiting_ms_) show_until(virtual_ms);
  waiting_ = video;
  waiting_ms_ = virtual_ms;
}

void VideoRecord::show_until(std::uint64_t end_ms) {
  for (std::uint64_t from_ms = waiting_ms_; from_ms < end_ms;) {
    machine::render_picture_into(*waiting_, blink_.shown(*waiting_, at(from_ms)), picture_);
    // An unchanged picture is skipped, so the last one written stands on.
    if (!any_shown_ || picture_.rgb != shown_.rgb || picture_.width != shown_.width) {
      scaler_.scale(picture_, {frame_.data(), size_.width, size_.height, size_.width});
      wave_.run_until(from_ms);
      file_->picture(from_ms, frame_);
      std::swap(shown_, picture_);
      any_shown_ = true;
    }
    const auto change = blink_.next_change(*waiting_, at(from_ms));
    if (!change) break;
    from_ms = ms_of(*change);
  }
  wave_.run_until(end_ms);
}

void VideoRecord::speaker(const SpeakerEvent& event) {
  using Kind = SpeakerEvent::Kind;
  if (event.kind == Kind::Delay) return;
  wave_.set_frequency(event.virtual_ms, event.kind == Kind::Tone ? event.value : 0);
}

std::optional<std::string> VideoRecord::finish(const Snapshot& final_screen) {
  // This also gives show_until a screen to read when none came during the run.
  present(final_screen.virtual_ms, final_screen.video);
  const std::uint64_t end_ms = final_screen.virtual_ms + kVideoHoldMs;
  show_until(end_ms);
  return file_->finish(end_ms);
}

}  // namespace glimtok::replay
