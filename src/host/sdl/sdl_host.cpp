#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <variant>

#include "host/common/standard_streams.h"
#include "host/sdl/display_loss.h"
#include "host/sdl/screenshot.h"
#include "machine/display.h"

namespace glimtok::sdl {
using host::write_all;

namespace {

// A display that no longer answers (an X server stopped with SIGSTOP) can hold
// the main thread in the event wait, where no wake-up reaches it, or in a
// present. The end that a signal asks for comes without it after this long.
constexpr auto kEndDeadline = std::chrono::milliseconds(250);

// Ends the process after the deadline unless main has returned by then. The
// speaker is silent already, and nothing of ours waits in a buffer.
void end_by_the_deadline() {
  std::thread([] {
    std::this_thread::sleep_for(kEndDeadline);
    std::_Exit(machine::kEndedFromOutsideExitCode);
  }).detach();
}

void discard_log(void*, int, SDL_LogPriority, const char*) {}

bool is_modifier(SDL_Keycode key) {
  constexpr std::array<SDL_Keycode, 12> kModifiers = {
      SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL,    SDLK_RCTRL,        SDLK_LALT,       SDLK_RALT,
      SDLK_LGUI,   SDLK_RGUI,   SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK, SDLK_MODE};
  return std::find(kModifiers.begin(), kModifiers.end(), key) != kModifiers.end();
}

int milliseconds_until(SdlHost::Clock::time_point until, SdlHost::Clock::time_point now) {
  if (until <= now) return 0;
  const auto remaining = until - now;
  // Rounded up, so that the wait never ends before `until`.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(remaining).count());
}

// An empty driver variable is an unset one; SDL would take it as "try every
// driver", its window-less fallback and ALSA without a sound card among them.
void forget_empty_driver_variables() {
  for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value == '\0') ::unsetenv(name);
  }
}

// Whether Ctrl+C typed in the terminal that standard error writes to is shown
// there as "^C" already: our controlling terminal (tcgetpgrp answers only for
// that one), echoing control characters.
bool terminal_echoes_ctrl_c() {
  termios modes{};
  if (::tcgetpgrp(STDERR_FILENO) < 0 || ::tcgetattr(STDERR_FILENO, &modes) != 0) return false;
  return (modes.c_lflag & ECHO) != 0 && (modes.c_lflag & ECHOCTL) != 0;
}

}  // namespace

SdlHost::SdlHost(const Options& options, const Settings& kept,
                 std::optional<std::filesystem::path> settings_file)
    : options_(options),
      kept_(kept),
      settings_(with_options(kept, options)),
      settings_file_(std::move(settings_file)),
      output_is_terminal_(::isatty(STDOUT_FILENO) == 1) {
  speaker_.set_volume(settings_.mute ? 0 : settings_.volume_percent);
  host::prepare_standard_streams();
  // Before any other thread reads the environment.
  forget_empty_driver_variables();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A program that waits for keys has no reason to keep the screen saver off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_LogSetOutputFunction(&discard_log, nullptr);
  signals_ = std::make_unique<SignalWatcher>(
      [this](int signal, bool from_terminal) { on_signal(signal, from_terminal); });
}

SdlHost::~SdlHost() {
  signals_.reset();
  finish();
}

void SdlHost::record_to(std::unique_ptr<SessionRecorder> recorder) {
  recorder_ = std::move(recorder);
  recorder_->start(Clock::now());
}

void SdlHost::watch(host::CompactKeyScript keys) {
  playback_.emplace(std::move(keys));
  playback_->start(Clock::now());
}

void SdlHost::end_recording() {
  if (!recorder_) return;
  // Ctrl+Break goes into the recording only if the program took it: a press
  // that the program never saw would end the replay where the session went on.
  const Clock::rep pressed = break_pressed_;
  if (pressed != 0 && !machine_.ctrl_break) {
    recorder_->key({{}, true}, Clock::time_point(Clock::duration(pressed)));
  }
  recorder_.reset();
}

void SdlHost::finish() {
  end_recording();
  speaker_.silence();
  speaker_.close();
  {
    std::lock_guard lock(wake_mutex_);
    events_running_ = false;
  }
  // SDL's video is left running: see ~Window.
  window_.reset();
}

void SdlHost::on_signal(int signal, bool from_terminal) {
  if (signal == SIGINT) {
    if (from_terminal && terminal_echoes_ctrl_c()) machine_.ctrl_break_echoed = true;
    press_ctrl_break(Clock::now());
  } else {
    speaker_.silence();
    if (!end_asked_.exchange(true)) end_by_the_deadline();
  }
  wake();
}

void SdlHost::wake() {
  std::lock_guard lock(wake_mutex_);
  wake_pending_ = true;
  woken_.notify_all();
  if (events_running_) {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  }
}

void SdlHost::end_if_asked() {
  if (end_asked_) end_now();
}

void SdlHost::end_now() {
  speaker_.silence();
  ended_at_once_ = true;
  throw machine::ProgramExit{machine::kEndedFromOutsideExitCode};
}

void SdlHost::follow(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_EXPOSED) window_->exposed();
  if (event.event == SDL_WINDOWEVENT_MOVED) window_->placed();
  if (event.event != SDL_WINDOWEVENT_SIZE_CHANGED) return;
  window_->size_changed();
  // A fullscreen or maximized size is the screen's, not one to come back to;
  // so is the whole screen's, which can arrive just after leaving fullscreen.
  const WindowSize size{event.data1, event.data2};
  if (window_->is_fullscreen() || window_->is_maximized() || window_->fills_the_screen(size)) {
    return;
  }
  if (size == window_size_) return;
  window_size_ = size;
  Settings changed = kept_;
  changed.window_size = size;
  remember(changed);
}

void SdlHost::toggle_fullscreen() {
  window_->toggle_fullscreen();
  Settings changed = kept_;
  changed.fullscreen = window_->is_fullscreen();
  remember(changed);
}

void SdlHost::remember(const Settings& changed) {
  if (changed == kept_) return;
  std::optional<std::string> why = "neither XDG_CONFIG_HOME nor HOME is set";
  if (settings_file_) why = save_settings(*settings_file_, kept_, changed);
  kept_ = changed;
  if (!why || settings_failure_said_) return;
  settings_failure_said_ = true;
  write_all(STDERR_FILENO, "glimtok: cannot save the settings: " + *why + "\n");
}

void SdlHost::dismiss_if_asked(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_MOUSEBUTTONDOWN:
      last_screen_dismissed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) last_screen_dismissed_ = true;
      follow(event.window);
      break;
    case SDL_KEYDOWN: {
      // A modifier alone may be the start of Alt+Enter; a repeat is the key already pressed.
      if (event.key.repeat != 0 || is_modifier(event.key.keysym.sym)) break;
      const KeyOutcome outcome = keys_.key_down(event.key.keysym.sym, event.key.keysym.mod);
      // The window's own keys act as during the game; any other answers.
      if (outcome.command == WindowCommand::ToggleFullscreen) {
        toggle_fullscreen();
      } else if (outcome.command == WindowCommand::Screenshot) {
        take_screenshot();
      } else {
        last_screen_dismissed_ = true;
      }
      break;
    }
  }
}

int SdlHost::show_last_screen(int exit_code) {
  // The session is over, whatever the answer to its last screen.
  end_recording();
  speaker_.silence();
  if (ended_at_once_ || end_asked_) return machine::kEndedFromOutsideExitCode;
  if (!window_ || settings_.quit_at_end) return exit_code;
  speaker_.close();
  window_->show_ended();
  // Keys typed before the last screen was there are no answer to it.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  machine_.ctrl_break = false;
  showing_last_screen_ = true;
  try {
    // Ctrl+C in the terminal answers it as a key in the window does.
    while (!last_screen_dismissed_ && !machine_.ctrl_break) {
      const auto now = Clock::now();
      present_if_needed(now);
      wait_for_event(next_blink(now));
    }
  } catch (const machine::ProgramExit&) {
    return machine::kEndedFromOutsideExitCode;
  }
  return exit_code;
}

void SdlHost::handle(const SDL_Event& event) {
  if (showing_last_screen_) {
    dismiss_if_asked(event);
    end_if_asked();
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      end_now();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) end_now();
      follow(event.window);
      break;
    case SDL_KEYDOWN: {
      const KeyOutcome outcome = keys_.key_down(event.key.keysym.sym, event.key.keysym.mod);
      if (outcome.command == WindowCommand::ToggleFullscreen) toggle_fullscreen();
      if (outcome.command == WindowCommand::Screenshot) take_screenshot();
      // While a recording plays, the keys it types are the only ones.
      if (watching()) break;
      if (outcome.command == WindowCommand::CtrlBreak) press_ctrl_break(Clock::now());
      if (outcome.key) type(*outcome.key, Clock::now());
      break;
    }
    case SDL_TEXTINPUT: {
      const auto typed = keys_.text(event.text.text);
      if (watching()) break;
      for (const machine::BiosKey& key : typed) type(key, Clock::now());
      break;
    }
  }
  end_if_asked();
}

void SdlHost::type(machine::BiosKey key, Clock::time_point now) {
  if (machine_.keyboard.push(key)) typed_.push_back({key, now});
}

void SdlHost::press_ctrl_break(Clock::time_point now) {
  Clock::rep none = 0;
  break_pressed_.compare_exchange_strong(none, now.time_since_epoch().count());
  machine_.ctrl_break = true;
}

void SdlHost::type_due_keys(Clock::time_point now) {
  while (playback_ && machine_.keyboard.size() < machine::KeyBuffer::kCapacity) {
    const auto key = playback_->take_due(now);
    if (!key) return;
    if (key->ctrl_break) {
      press_ctrl_break(now);
    } else {
      type(key->key, now);
    }
  }
}

std::optional<SdlHost::Clock::time_point> SdlHost::next_wake(Clock::time_point now) const {
  std::optional<Clock::time_point> wake = next_blink(now);
  // A full buffer takes the recording's next key only after a read.
  const bool room = machine_.keyboard.size() < machine::KeyBuffer::kCapacity;
  if (const auto due = playback_ ? playback_->next_due() : std::nullopt; due && room) {
    if (!wake || *due < *wake) wake = due;
  }
  if (const auto due = speaker_.close_due(); due && (!wake || *due < *wake)) wake = due;
  return wake;
}

void SdlHost::key_read() {
  // Only a read that took a key from the buffer, not the second read of a key
  // without a character.
  if (machine_.keyboard.size() >= typed_.size()) return;
  const TypedKey read = typed_.front();
  typed_.pop_front();
  if (recorder_) recorder_->key({read.key}, read.pressed);
}

void SdlHost::take_screenshot() {
  screenshots_.save(machine_.video, std::chrono::system_clock::now());
}

void SdlHost::handle_pending_events() {
  end_if_asked();
  if (!window_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
}

void SdlHost::wait_for_event(std::optional<Clock::time_point> until) {
  if (!window_) {
    // No window, so no keys: only a signal or the end of a delay wakes.
    std::unique_lock lock(wake_mutex_);
    const auto woken = [this] { return wake_pending_; };
    if (until) {
      woken_.wait_until(lock, *until, woken);
    } else {
      woken_.wait(lock, woken);
    }
    wake_pending_ = false;
    lock.unlock();
    end_if_asked();
    return;
  }
  SDL_Event event;
  const int got = until ? SDL_WaitEventTimeout(&event, milliseconds_until(*until, Clock::now()))
                        : SDL_WaitEvent(&event);
  if (got) handle(event);
  end_if_asked();
}

bool SdlHost::cursor_shown(Clock::time_point now) const {
  if (machine_.video.mode != machine::VideoMode::Text80x25) return false;
  return (now - cursor_epoch_) / kCursorBlinkHalfPeriod % 2 == 0;
}

std::optional<SdlHost::Clock::time_point> SdlHost::next_blink(Clock::time_point now) const {
  if (!window_ || machine_.video.mode != machine::VideoMode::Text80x25) return std::nullopt;
  const auto halves = (now - cursor_epoch_) / kCursorBlinkHalfPeriod + 1;
  return cursor_epoch_ + halves * kCursorBlinkHalfPeriod;
}

const machine::Picture& SdlHost::picture(bool cursor) {
  auto& rendered = pictures_[cursor ? 1 : 0];
  if (rendered.generation != machine_.video.generation || rendered.picture.rgb.empty()) {
    machine::render_picture_into(machine_.video, cursor, rendered.picture);
    rendered.generation = machine_.video.generation;
  }
  return rendered.picture;
}

void SdlHost::present_if_needed(Clock::time_point now) {
  if (!window_) return;
  const bool cursor = cursor_shown(now);
  const bool unchanged =
      presented_generation_ == machine_.video.generation && presented_cursor_ == cursor;
  if (unchanged && !window_->needs_present()) return;
  window_->present(picture(cursor));
  presented_generation_ = machine_.video.generation;
  presented_cursor_ = cursor;
}

void SdlHost::wait_for_key() {
  clock_.waited_for_key();
  for (;;) {
    handle_pending_events();
    type_due_keys(Clock::now());
    if (!machine_.keyboard.empty() || machine_.ctrl_break) return;
    const auto now = Clock::now();
    present_if_needed(now);
    speaker_.close_if_quiet(now);
    wait_for_event(next_wake(now));
  }
}

void SdlHost::delay(std::uint32_t delay_ms) {
  end_if_asked();
  const auto end = clock_.start_delay(delay_ms, Clock::now());
  for (;;) {
    auto now = Clock::now();
    if (now >= end) {
      clock_.end_delay(now);
      return;
    }
    present_if_needed(now);
    speaker_.close_if_quiet(now);
    now = Clock::now();
    auto until = end;
    if (const auto wake = next_wake(now); wake && *wake < until) until = *wake;
    wait_for_event(until);
    handle_pending_events();
    type_due_keys(Clock::now());
  }
}

void SdlHost::speaker_changed() {
  end_if_asked();
  const std::uint32_t frequency_hz = machine_.speaker.frequency_hz;
  // The device opens for a tone. The time that takes is the host's, not the
  // program's, so the tone keeps its moment and its length.
  if (frequency_hz != 0 && !speaker_.is_open()) {
    const auto before = Clock::now();
    speaker_.open();
    clock_.host_took(Clock::now() - before);
  }
  speaker_.change(frequency_hz, clock_.act(Clock::now()));
}

bool SdlHost::open_graphics() {
  if (window_) return true;
  if (window_failed_) return false;
  std::string error;
  window_ = Window::open({settings_.window_size, settings_.fullscreen}, error);
  if (window_) window_size_ = window_->opened_size();
  if (!window_) {
    window_failed_ = true;
    write_all(STDERR_FILENO, "glimtok: the window cannot be opened: " + error + "\n");
    return false;
  }
  end_when_the_display_goes(speaker_);
  std::lock_guard lock(wake_mutex_);
  events_running_ = true;
  return true;
}

bool SdlHost::write(machine::Stream stream, std::string_view bytes) {
  end_if_asked();
  writer_.start(stream == machine::Stream::Output ? STDOUT_FILENO : STDERR_FILENO, bytes);
  // While the write waits the window lives on: its events, its presents, the way out.
  for (;;) {
    if (const auto written = writer_.result()) return *written;
    handle_pending_events();
    const auto now = Clock::now();
    present_if_needed(now);
    if (writer_.result()) continue;
    wait_for_event(next_blink(now));
  }
}

}  // namespace glimtok::sdl
