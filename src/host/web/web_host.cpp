#include "host/web/web_host.h"

#include <emscripten.h>

#include <string>
#include <utility>

#include "host/sound/speaker_log.h"
#include "host/web/key_translator.h"
#include "machine/bios_keys.h"
#include "words/words_of.h"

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
EM_JS(void, page_cursor, (int row, int column, int rgb),
      { Module.glimtokPage.cursor(row, column, rgb); });
EM_JS(void, page_write, (int error_stream, const char* bytes, int length),
      { Module.glimtokPage.write(error_stream != 0, UTF8ToString(bytes, length)); });
EM_JS(void, page_fullscreen, (), { Module.glimtokPage.toggleFullscreen(); });
EM_JS(void, page_said, (const char* lines, const char* appeared),
      { Module.glimtokWords.said(UTF8ToString(lines), UTF8ToString(appeared)); });
// The page keeps the session as a recording (share.js writes it out): each key's code as it
// enters the keyboard buffer, the order the program reads them in, and its moment; up to a
// million keys, beyond which the session is too long to keep.
EM_JS(void, page_key, (int code), {
  var k = Module.glimtokPage.played || [];
  k.length < 2e6 && k.push(code, performance.now());
});
// A key refused: said on this page, or for the friend's key on the friend's (peer.js sends it);
// an empty sentence when the turn that it spoke of is over.
EM_JS(void, page_refused, (const char* sentence, int friends),
      { Module.glimtokWords.refused(UTF8ToString(sentence), friends); });
// clang-format on

// The most that the page keeps told for its next picture, in bytes: a text screen's worth.
constexpr std::size_t kMostTold = 4096;

// Ctrl+Break's code in the page's recording; a key's is scan code << 8 | character.
constexpr int kKeptCtrlBreak = 1 << 16;

// The picture's 0xRRGGBB as the bytes R, G, B, A of the canvas's ImageData.
constexpr std::uint32_t image_data(std::uint32_t rgb) {
  return 0xFF000000u | (rgb & 0x0000FF00u) | (rgb >> 16 & 0xFFu) | (rgb & 0xFFu) << 16;
}

}  // namespace

WebHost::WebHost() = default;

KeyOutcome WebHost::key_down(std::string_view key, std::string_view code, std::uint8_t modifiers) {
  KeyOutcome outcome = translate_key(key, code, modifiers);
  if (state_ == RunState::Ended) {
    // After the end the keys are the page's.
    outcome.taken = false;
    return outcome;
  }
  if (outcome.command == PageCommand::ToggleFullscreen) page_fullscreen();
  take(outcome, session::Source::Keyboard);
  return outcome;
}

bool WebHost::peer_key(std::string_view key, std::string_view code, std::uint8_t modifiers) {
  const KeyOutcome outcome = translate_key(key, code, modifiers);
  if (!outcome.key && outcome.command != PageCommand::CtrlBreak) return false;
  if (state_ != RunState::Ended) take(outcome, session::Source::Peer);
  return true;
}

void WebHost::take(const KeyOutcome& outcome, session::Source source) {
  // A recording being watched holds every key, Ctrl+Break too.
  if (session_.watching()) return;
  const auto now = Clock::now();
  if (outcome.command == PageCommand::CtrlBreak) session_.press_ctrl_break(now);
  if (outcome.key) session_.type(*outcome.key, source, now);
  if (outcome.key || outcome.command == PageCommand::CtrlBreak) wake();
}

session::PointerTargets WebHost::pointer_targets() const {
  return session::pointer_targets(words_.on_show());
}

std::optional<char> WebHost::pointer_key(double x, double y) const {
  return session::key_at(pointer_targets(), x, y);
}

std::optional<char> WebHost::point(double x, double y, session::Source source) {
  const std::optional<char> key = pointer_key(x, y);
  if (key) {
    session_.type(machine::character_key(static_cast<std::uint8_t>(*key)), source, Clock::now());
    wake();
  }
  return key;
}

std::vector<words::SaidText> WebHost::ForSession::texts_on_show() const {
  return host.words_.on_show();
}

void WebHost::ForSession::refused(const session::Refusal& refusal, session::Source source) {
  const std::string sentence(refusal.sentence);
  page_refused(sentence.c_str(), source == session::Source::Peer ? 1 : 0);
}

void WebHost::ForSession::refusal_over() {
  page_refused("", 0);
}

void WebHost::ForSession::tell(const std::string& sentence) {
  // More than anyone hears out before the next key (a long script's many screens): the
  // screen as it is then says it better.
  if (host.told_.size() + sentence.size() >= kMostTold) host.told_whole_ = true;
  if (host.told_whole_) return;
  if (!host.told_.empty()) host.told_ += ' ';
  host.told_ += sentence;
}

void WebHost::ForSession::key_let_in(machine::BiosKey key) {
  page_key(key.scan_code << 8 | key.character);
}

void WebHost::ForSession::ctrl_break_pressed() {
  page_key(kKeptCtrlBreak);
}

void WebHost::show(bool cursor_allowed) {
  machine_.video.touch();
  present_if_needed();
  if (!cursor_allowed && presented_cursor_.row >= 0) {
    presented_cursor_ = {};
    page_cursor(-1, -1, 0);
  }
}

bool WebHost::type(std::vector<host::ScriptKey> keys) {
  if (state_ == RunState::Ended || session_.watching()) return false;
  session_.type_script(keys);
  wake();
  return true;
}

bool WebHost::watch(std::vector<host::ScriptKey> keys) {
  if (state_ == RunState::Ended) return false;
  session_.watch(std::move(keys), Clock::now());
  // Asleep with no key due, the program learns when the first one is.
  wake();
  return true;
}

void WebHost::choose_opponent(std::optional<session::OpponentChoice> choice, std::uint64_t seed) {
  session_.choose_opponent(choice, seed);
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

void WebHost::present_if_needed() {
  if (presented_generation_ != machine_.video.generation) {
    presented_generation_ = machine_.video.generation;
    machine::render_picture_into(machine_.video, false, picture_);
    present_picture();
    tell_words();
  } else if (!told_.empty() || told_whole_) {
    tell_words();
  }
  present_cursor();
}

// What the screen says goes to the page with its picture: every line, for the copy that a
// screen reader walks, and what the session told since the page was last told (every move
// since, in order), to be announced.
void WebHost::tell_words() {
  session_.shown();
  std::vector<words::SaidText> now = words_.on_show();
  if (told_whole_) told_ = words::said_sentence(now);
  told_whole_ = false;
  if (now == shown_ && told_.empty()) return;
  std::string lines;
  for (const std::string& line : words::said_lines(now)) lines += line + '\n';
  page_said(lines.c_str(), told_.c_str());
  told_.clear();
  shown_ = std::move(now);
}

// The canvas holds the picture at its own size, and the browser enlarges it: the cost of a
// change is the same on every screen. Only the rows that changed are handed over.
void WebHost::present_picture() {
  const int width = picture_.width;
  const int height = picture_.height;
  const std::size_t size = static_cast<std::size_t>(width) * height;
  int first = 0;
  int end = height;
  if (canvas_.size() == size && width == canvas_width_) {
    auto row_changed = [&](int y) {
      const std::uint32_t* rgb = &picture_.rgb[static_cast<std::size_t>(y) * width];
      const std::uint32_t* shown = &canvas_[static_cast<std::size_t>(y) * width];
      for (int x = 0; x < width; ++x) {
        if (image_data(rgb[x]) != shown[x]) return true;
      }
      return false;
    };
    while (first < end && !row_changed(first)) ++first;
    while (end > first && !row_changed(end - 1)) --end;
    if (first == end) return;
  } else {
    canvas_.resize(size);
    canvas_width_ = width;
  }
  for (std::size_t i = static_cast<std::size_t>(first) * width;
       i < static_cast<std::size_t>(end) * width; ++i) {
    canvas_[i] = image_data(picture_.rgb[i]);
  }
  page_present(canvas_.data(), width, height, first, end);
}

// The page blinks the text cursor by itself, so a waiting program never wakes for it.
void WebHost::present_cursor() {
  CursorShown cursor;
  const machine::VideoMemory& video = machine_.video;
  if (video.mode == machine::VideoMode::Text80x25 && state_ != RunState::Ended) {
    const auto& cell = video.cell(video.cursor.row, video.cursor.column);
    const auto rgb = machine::kTextPalette[cell.attribute & 0x0F];
    cursor = {video.cursor.row, video.cursor.column, static_cast<int>(rgb)};
  }
  if (cursor == presented_cursor_) return;
  presented_cursor_ = cursor;
  page_cursor(cursor.row, cursor.column, cursor.rgb);
}

void WebHost::wait_for_key() {
  session_.key_wanted(Clock::now());
  // A key typed while the program was busy (or a script's next) is read at once, as from
  // the PC's buffer: the program did not wait for it, and its clock goes on as it was.
  if (session_.offer(Clock::now())) return;
  speaker_work_ = {};
  clock_.waited_for_key();
  speaker_.hold_open();
  for (;;) {
    if (session_.offer(Clock::now())) break;
    present_if_needed();
    set_state(RunState::Waiting);
    sleep(session_.next_due());
  }
  set_state(RunState::Busy);
}

void WebHost::key_read() {
  session_.key_read();
}

void WebHost::delay(std::uint32_t delay_ms) {
  // The host's own work on the speaker since the program last blocked is no time of the
  // program's: left in, it would lengthen the tone that this delay times.
  const auto now = Clock::now() - speaker_work_;
  speaker_work_ = {};
  log(host::speaker_log_line(host::SpeakerLogKind::Delay, virtual_ms_, delay_ms));
  virtual_ms_ += delay_ms;
  const auto end = clock_.start_delay(delay_ms, now);
  speaker_.hold_until(virtual_ms_);
  set_state(RunState::Busy);
  for (;;) {
    const auto now_in = Clock::now();
    if (now_in >= end) {
      clock_.end_delay(now_in);
      return;
    }
    present_if_needed();
    sleep(end);
  }
}

void WebHost::speaker_changed() {
  const auto start = Clock::now();
  const auto moment = clock_.program_time_at(start);
  const std::uint32_t frequency_hz = machine_.speaker.frequency_hz;
  log(host::speaker_log_line(
      frequency_hz != 0 ? host::SpeakerLogKind::Tone : host::SpeakerLogKind::Stop, virtual_ms_,
      frequency_hz));
  speaker_.change(frequency_hz, virtual_ms_, moment);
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
  session_.forget_script();
  exit_code_ = exit_code;
  set_state(RunState::Ended);
  present_if_needed();
}

void WebHost::log(std::string_view line) {
  speaker_log_ += line;
  speaker_log_ += '\n';
}

}  // namespace glimtok::web
