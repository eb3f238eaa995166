#include "host/web/web_host.h"

#include <emscripten.h>

#include "host/web/key_translator.h"

namespace glimtok::web {
namespace {

// The page's side, in JavaScript (kept as written: a formatter would break its operators).
// clang-format off
EM_ASYNC_JS(void, page_sleep, (double timeout_ms), { await Module.glimtokPage.sleep(timeout_ms); });
EM_JS(void, page_wake, (), { Module.glimtokPage.wake(); });
EM_JS(void, page_state, (int state, int exit_code),
      { Module.glimtokPage.setState(state, exit_code); });
EM_JS(void, page_present, (const std::uint32_t* pixels, int width, int height, int first, int end),
      { Module.glimtokPage.present(pixels, width, height, first, end); });
EM_JS(void, page_write, (int error_stream, const char* bytes, int length),
      { Module.glimtokPage.write(error_stream != 0, UTF8ToString(bytes, length)); });
EM_JS(void, page_fullscreen, (), { Module.glimtokPage.toggleFullscreen(); });
// clang-format on

// The scaler's 0x00RRGGBB as the bytes R, G, B, A of the canvas's ImageData.
void to_image_data(const std::uint32_t* scaled, std::uint32_t* image, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = scaled[i];
    image[i] = 0xFF000000u | (p & 0x0000FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
  }
}

}  // namespace

WebHost::WebHost() = default;

bool WebHost::key_down(std::string_view key, std::string_view code, std::uint8_t modifiers) {
  const KeyOutcome outcome = translate_key(key, code, modifiers);
  if (state_ == RunState::Ended) return outcome.taken;
  if (outcome.command == PageCommand::ToggleFullscreen) page_fullscreen();
  if (outcome.command == PageCommand::CtrlBreak) machine_.ctrl_break = true;
  if (outcome.key) machine_.keyboard.push(*outcome.key);
  if (outcome.key || outcome.command == PageCommand::CtrlBreak) wake();
  return outcome.taken;
}

void WebHost::type(std::vector<host::ScriptKey> keys) {
  if (state_ == RunState::Ended) return;
  script_.insert(script_.end(), keys.begin(), keys.end());
  if (machine_.keyboard.empty()) type_next_key();
  wake();
}

void WebHost::type_next_key() {
  while (!script_.empty()) {
    const host::ScriptKey next = script_.front();
    script_.pop_front();
    if (!next.ctrl_break) {
      machine_.keyboard.push(next.key);
      return;
    }
    machine_.ctrl_break = true;
  }
}

void WebHost::resize(int width, int height) {
  if (width == canvas_width_ && height == canvas_height_) return;
  canvas_width_ = width;
  canvas_height_ = height;
  // Left unset: a new size makes the scaler draw the whole target, and all of it is converted.
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  scaled_.reset(new std::uint32_t[pixels]);
  canvas_.reset(new std::uint32_t[pixels]);
  canvas_changed_ = true;
  if (state_ == RunState::Ended) {
    present_if_needed(Clock::now(), false);
  } else {
    wake();
  }
}

void WebHost::wake() {
  if (state_ == RunState::Waiting) set_state(RunState::Busy);
  page_wake();
}

void WebHost::set_state(RunState state) {
  if (state == state_) return;
  state_ = state;
  page_state(static_cast<int>(state), exit_code_);
}

void WebHost::sleep(std::optional<Clock::time_point> until) {
  double timeout_ms = -1;
  if (until) {
    const auto remaining = *until - Clock::now();
    timeout_ms = std::max(0.0, std::chrono::duration<double, std::milli>(remaining).count());
  }
  page_sleep(timeout_ms);
}

bool WebHost::cursor_shown(Clock::time_point now) const {
  if (machine_.video.mode != machine::VideoMode::Text80x25) return false;
  return (now - cursor_epoch_) / kCursorBlinkHalfPeriod % 2 == 0;
}

std::optional<WebHost::Clock::time_point> WebHost::next_blink(Clock::time_point now) const {
  if (machine_.video.mode != machine::VideoMode::Text80x25) return std::nullopt;
  const auto halves = (now - cursor_epoch_) / kCursorBlinkHalfPeriod + 1;
  return cursor_epoch_ + halves * kCursorBlinkHalfPeriod;
}

void WebHost::present_if_needed(Clock::time_point now, bool cursor_allowed) {
  if (canvas_width_ <= 0 || canvas_height_ <= 0) return;
  const bool cursor = cursor_allowed && cursor_shown(now);
  if (!canvas_changed_ && presented_generation_ == machine_.video.generation &&
      presented_cursor_ == cursor) {
    return;
  }
  if (canvas_changed_) scaler_.forget();
  machine::render_picture_into(machine_.video, cursor, picture_);
  const host::RowSpan rows =
      scaler_.scale(picture_, {scaled_.get(), canvas_width_, canvas_height_, canvas_width_});
  if (!rows.empty()) {
    const std::size_t first = static_cast<std::size_t>(rows.first) * canvas_width_;
    to_image_data(scaled_.get() + first, canvas_.get() + first,
                  static_cast<std::size_t>(rows.end - rows.first) * canvas_width_);
    page_present(canvas_.get(), canvas_width_, canvas_height_, rows.first, rows.end);
  }
  canvas_changed_ = false;
  presented_generation_ = machine_.video.generation;
  presented_cursor_ = cursor;
}

void WebHost::wait_for_key() {
  speaker_work_ = {};
  clock_.waited_for_key();
  speaker_.hold_open();
  for (;;) {
    if (machine_.keyboard.empty()) type_next_key();
    if (!machine_.keyboard.empty() || machine_.ctrl_break) break;
    const auto now = Clock::now();
    present_if_needed(now);
    set_state(RunState::Waiting);
    sleep(next_blink(now));
  }
  set_state(RunState::Busy);
}

void WebHost::key_read() {
  // The next key of a script is typed as soon as the one before it has been read.
  if (machine_.keyboard.empty()) type_next_key();
}

void WebHost::delay(std::uint32_t delay_ms) {
  // The host's own work on the speaker since the program last blocked is no time of the
  // program's: left in, it would lengthen the tone that this delay times.
  const auto now = Clock::now() - speaker_work_;
  speaker_work_ = {};
  log(std::to_string(virtual_ms_) + " delay " + std::to_string(delay_ms));
  virtual_ms_ += delay_ms;
  const auto end = clock_.start_delay(delay_ms, now);
  speaker_.hold_until(clock_.act(now).time + std::chrono::milliseconds(delay_ms));
  set_state(RunState::Busy);
  for (;;) {
    auto now_in = Clock::now();
    if (now_in >= end) {
      clock_.end_delay(now_in);
      return;
    }
    present_if_needed(now_in);
    auto until = end;
    if (const auto blink = next_blink(now_in); blink && *blink < until) until = *blink;
    sleep(until);
  }
}

void WebHost::speaker_changed() {
  const auto start = Clock::now();
  const auto moment = clock_.act(start);
  const std::uint32_t frequency_hz = machine_.speaker.frequency_hz;
  log(std::to_string(virtual_ms_) +
      (frequency_hz != 0 ? " tone " + std::to_string(frequency_hz) : std::string(" stop")));
  speaker_.change(frequency_hz, moment);
  speaker_work_ += Clock::now() - start;
}

bool WebHost::write(machine::Stream stream, std::string_view bytes) {
  page_write(stream == machine::Stream::Error ? 1 : 0, bytes.data(),
             static_cast<int>(bytes.size()));
  return true;
}

void WebHost::finish(int exit_code) {
  if (machine_.speaker.sounding()) {
    machine_.speaker.frequency_hz = 0;
    speaker_changed();
  }
  speaker_.silence();
  script_.clear();
  present_if_needed(Clock::now(), false);
  exit_code_ = exit_code;
  set_state(RunState::Ended);
}

void WebHost::log(std::string_view line) {
  speaker_log_ += line;
  speaker_log_ += '\n';
}

}  // namespace glimtok::web
