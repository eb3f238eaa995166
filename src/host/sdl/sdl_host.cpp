#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <variant>

#include "host/sdl/display_loss.h"
#include "host/sdl/environment.h"
#include "host/sdl/quiet_standard_error.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/window_loss.h"
#include "host/system/standard_streams.h"
#include "host/system/utf8_path.h"
#include "machine/bios_keys.h"
#include "words/words_of.h"

namespace glimtok::sdl {
using host::write_all;

namespace {

void discard_log(void*, int, SDL_LogPriority, const char*) {}

bool is_modifier(SDL_Keycode key) {
  constexpr std::array<SDL_Keycode, 12> kModifiers = {
      SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL,    SDLK_RCTRL,        SDLK_LALT,       SDLK_RALT,
      SDLK_LGUI,   SDLK_RGUI,   SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK, SDLK_MODE};
  return std::find(kModifiers.begin(), kModifiers.end(), key) != kModifiers.end();
}

// How much of a delay's end is slept to exactly rather than waited for with the window.
constexpr auto kExactEnd = std::chrono::milliseconds(1);

int milliseconds_until(SdlHost::Clock::time_point until, SdlHost::Clock::time_point now) {
  if (until <= now) return 0;
  const auto remaining = until - now;
  // Rounded up, so that the wait never ends before `until`; a recording's wait of weeks
  // is waited for in pieces of what SDL's timeout holds.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
  return static_cast<int>(std::min<std::int64_t>(milliseconds, std::numeric_limits<int>::max()));
}

// An empty driver variable is an unset one; SDL would take it as "try every
// driver", its window-less fallback and ALSA without a sound card among them.
void forget_empty_driver_variables() {
  for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value == '\0') {
      unset_variable(name);
    }
  }
}

std::optional<SdlHost::Clock::time_point> earliest(std::optional<SdlHost::Clock::time_point> a,
                                                   std::optional<SdlHost::Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// From any thread, and harmless once the window is gone: no host is reached.
void wake_for_saved_picture() {
  SDL_Event woken{};
  woken.type = SDL_USEREVENT;
  SDL_PushEvent(&woken);
}

}  // namespace

SdlHost::SdlHost(const Options& options, const Settings& kept,
                 std::optional<std::filesystem::path> settings_file)
    : settings_(options, kept, std::move(settings_file)),
      output_is_terminal_(::isatty(STDOUT_FILENO) == 1),
      screenshots_(&wake_for_saved_picture),
      ending_({.silence = [this] { speaker_.silence(); },
               .ctrl_break =
                   [this](bool echoed) {
                     if (echoed) machine_.ctrl_break_echoed = true;
                     session_.press_ctrl_break(Clock::now());
                   },
               .ctrl_break_waiting = [this] { return machine_.ctrl_break.load(); },
               .wake = [this] { wake_up_.wake(); }}) {
  const Settings& in_force = settings_.in_force();
  speaker_.set_volume(in_force.mute ? 0 : in_force.volume_percent);
  keys_.set_screenshot_key(in_force.screenshot_key);
  keys_.set_read_key(in_force.read_key);
  host::prepare_standard_streams();
  // Before any other thread reads the environment.
  forget_empty_driver_variables();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A program that waits for keys has no reason to keep the screen saver off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_LogSetOutputFunction(&discard_log, nullptr);
  ending_.take_signals();
  // Speech starts threads of its own, which must find the stop signals taken.
  if (in_force.speak) start_speech();
  if (in_force.opponent) session_.choose_opponent(*in_force.opponent, std::random_device{}());
}

SdlHost::~SdlHost() {
  ending_.stop_taking_signals();
  finish();
}

void SdlHost::record_to(std::unique_ptr<SessionRecorder> recorder) {
  session_.record_to(std::move(recorder), Clock::now());
}

void SdlHost::watch(host::CompactKeyScript keys) {
  session_.watch(std::move(keys), Clock::now());
}

void SdlHost::finish() {
  session_.end_recording();
  speaker_.silence();
  speaker_.close();
  wake_up_.set_events_running(false);
  // SDL's video is left running: see ~Window.
  window_.reset();
  // A run that ended by itself keeps a screenshot asked for just before; one
  // ended from outside ends at once.
  if (!ending_.ended()) screenshots_.finish_saves();
}

void SdlHost::window_changed(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_EXPOSED) window_->exposed();
  if (event.event == SDL_WINDOWEVENT_MOVED) window_->placed();
  // Maximized is kept for the next run; fullscreen and back is no restore.
  if (event.event == SDL_WINDOWEVENT_MAXIMIZED) settings_.maximized_changed(true);
  if (event.event == SDL_WINDOWEVENT_RESTORED && !window_->is_fullscreen()) {
    settings_.maximized_changed(window_->is_maximized());
  }
  if (event.event != SDL_WINDOWEVENT_SIZE_CHANGED) return;
  window_->size_changed();
  // A fullscreen or maximized size is the screen's, not one to come back to;
  // so is the whole screen's, which can arrive just after leaving fullscreen.
  const WindowSize size{event.data1, event.data2};
  if (window_->is_fullscreen() || window_->is_maximized() || window_->fills_the_screen(size)) {
    return;
  }
  settings_.window_resized(size);
}

void SdlHost::toggle_fullscreen() {
  // Refused, the window stays as it was and nothing is kept.
  if (const auto why = window_->toggle_fullscreen()) {
    write_standard_error("glimtok: cannot toggle fullscreen: " + *why + "\n");
    return;
  }
  settings_.fullscreen_changed(window_->is_fullscreen());
}

void SdlHost::dismiss_if_asked(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_MOUSEBUTTONDOWN:
      last_screen_dismissed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) last_screen_dismissed_ = true;
      window_changed(event.window);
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
  session_.end_recording();
  speaker_.silence();
  if (ending_.ended()) return machine::kEndedFromOutsideExitCode;
  if (!window_ || settings_.in_force().quit_at_end) return exit_code;
  speaker_.close();
  window_->show_ended();
  // Keys typed before the last screen was there are no answer to it.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  ending_.last_screen_begins();
  // A Ctrl+Break that the program never took is a Ctrl+C at the last screen.
  if (machine_.ctrl_break.exchange(false)) return machine::kEndedFromOutsideExitCode;
  showing_last_screen_ = true;
  try {
    // Or one that came as the last screen began.
    while (!last_screen_dismissed_ && !machine_.ctrl_break) {
      const auto now = Clock::now();
      present_if_needed(now);
      wait_for_event(next_blink(now));
    }
  } catch (const machine::ProgramExit&) {
    return machine::kEndedFromOutsideExitCode;
  }
  return machine_.ctrl_break ? machine::kEndedFromOutsideExitCode : exit_code;
}

void SdlHost::handle(const SDL_Event& event) {
  end_if_window_destroyed();
  if (auto saved = screenshots_.take_saved(); saved && window_) {
    window_->show_saved(host::utf8_of(saved->filename()));
  }
  if (showing_last_screen_) {
    dismiss_if_asked(event);
    ending_.end_if_asked();
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      ending_.end_now();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) ending_.end_now();
      window_changed(event.window);
      break;
    case SDL_KEYDOWN: {
      const KeyOutcome outcome = keys_.key_down(event.key.keysym.sym, event.key.keysym.mod);
      if (outcome.command == WindowCommand::ToggleFullscreen) toggle_fullscreen();
      if (outcome.command == WindowCommand::Screenshot) take_screenshot();
      if (outcome.command == WindowCommand::ReadScreen) read_screen();
      if (session_.watching()) break;
      if (outcome.command == WindowCommand::CtrlBreak) session_.press_ctrl_break(Clock::now());
      if (outcome.key) session_.type(*outcome.key, session::Source::Keyboard, Clock::now());
      break;
    }
    case SDL_TEXTINPUT: {
      const auto typed = keys_.text(event.text.text);
      for (const machine::BiosKey& key : typed) {
        session_.type(key, session::Source::Keyboard, Clock::now());
      }
      break;
    }
    // A touch comes as the mouse too (SDL's touch-mouse events), so it types once.
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) pointed(event.button.x, event.button.y);
      break;
    case SDL_MOUSEMOTION:
      pointer_ = std::pair(event.motion.x, event.motion.y);
      update_pointer();
      break;
  }
  ending_.end_if_asked();
}

std::optional<SdlHost::Clock::time_point> SdlHost::next_blink(Clock::time_point now) const {
  if (!window_) return std::nullopt;
  return presenter_.next_blink(now);
}

std::optional<char> SdlHost::key_under(int x, int y) const {
  if (!window_) return std::nullopt;
  const session::PictureSize size = session::picture_size(machine_.video.mode);
  const auto point = window_->picture_point(x, y, size.width, size.height);
  if (!point) return std::nullopt;
  const session::PointerTargets targets = session::pointer_targets(words_.on_show());
  return session::key_at(targets, point->x, point->y);
}

void SdlHost::pointed(int x, int y) {
  pointer_ = std::pair(x, y);
  if (const auto key = key_under(x, y)) {
    session_.type(machine::character_key(static_cast<std::uint8_t>(*key)),
                  session::Source::Keyboard, Clock::now());
  }
}

void SdlHost::update_pointer() {
  if (!window_) return;
  window_->show_hand(pointer_ && key_under(pointer_->first, pointer_->second).has_value());
}

void SdlHost::refused(const session::Refusal& refusal, session::Source source) {
  // The friend's keys are told on the friend's page; the window has no friend.
  if (source == session::Source::Peer) return;
  const std::string sentence(refusal.sentence);
  if (window_) window_->show_note(sentence);
  if (speech_) speech_->say(sentence);
}

void SdlHost::refusal_over() {
  if (window_) window_->clear_note();
}

std::optional<SdlHost::Clock::time_point> SdlHost::next_wake(Clock::time_point now) const {
  return earliest(earliest(next_blink(now), session_.next_due()), speaker_.close_due());
}

void SdlHost::key_read() {
  // What the person does cuts speech short; the computer's move is told after theirs.
  if (session_.key_read() == session::Source::Keyboard && speech_) speech_->hush();
}

void SdlHost::start_speech() {
  speech_ = std::make_unique<Speech>(
      [](const std::string& why) { write_standard_error("glimtok: no speech: " + why + "\n"); });
}

void SdlHost::speak_changes() {
  if (speech_) session_.shown();
}

void SdlHost::tell(const std::string& sentence) {
  if (speech_) speech_->say_next(sentence);
}

void SdlHost::read_screen() {
  if (!speech_) start_speech();
  session_.read_out();
  speech_->say(words::said_sentence(words_.on_show()));
}

void SdlHost::take_screenshot() {
  screenshots_.save(machine_.video, std::chrono::system_clock::now());
}

void SdlHost::handle_pending_events() {
  ending_.end_if_asked();
  if (!window_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
  end_if_window_destroyed();
}

void SdlHost::end_if_window_destroyed() {
  if (!window_ || window_destroyed_said_ || !window_destroyed()) return;
  window_destroyed_said_ = true;
  write_all(STDERR_FILENO, kWindowDestroyedLine);
  if (showing_last_screen_) {
    last_screen_dismissed_ = true;
    return;
  }
  ending_.end_now();
}

void SdlHost::wait_for_event(std::optional<Clock::time_point> until) {
  if (!window_) {
    // No window, so no keys: only a signal or the end of a delay wakes.
    wake_up_.wait(until);
    ending_.end_if_asked();
    return;
  }
  SDL_Event event;
  const int got = until ? SDL_WaitEventTimeout(&event, milliseconds_until(*until, Clock::now()))
                        : SDL_WaitEvent(&event);
  if (got) handle(event);
  end_if_window_destroyed();
  ending_.end_if_asked();
}

void SdlHost::present_if_needed(Clock::time_point now) {
  if (window_ && presenter_.present_if_needed(*window_, now)) update_pointer();
  speak_changes();
}

void SdlHost::wait_for_key() {
  session_.key_wanted(Clock::now());
  // A key typed while the program was busy is read at once, as from the PC's buffer:
  // the program did not wait for it, and its clock goes on as it was.
  if (session_.offer(Clock::now())) return;
  clock_.waited_for_key();
  for (;;) {
    // The picture first: the window's events can take SDL many round trips to
    // the display server (as the first ones do), and a key that comes with
    // them would find this picture shown a moment later anyway.
    if (machine_.keyboard.empty() && !machine_.ctrl_break) present_if_needed(Clock::now());
    handle_pending_events();
    if (session_.offer(Clock::now())) return;
    const auto now = Clock::now();
    present_if_needed(now);
    speaker_.close_if_quiet(now);
    wait_for_event(next_wake(now));
  }
}

void SdlHost::delay(std::uint32_t delay_ms) {
  ending_.end_if_asked();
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
    if (until == end) {
      // The window's wait counts whole milliseconds and so ends up to one late,
      // which adds up over a cue and is what the speaker must lead by: the
      // last of a delay is slept to the moment.
      if (end - now <= kExactEnd) {
        std::this_thread::sleep_until(end);
        continue;
      }
      until = end - kExactEnd;
    }
    wait_for_event(until);
    handle_pending_events();
    session_.take_due_keys(Clock::now());
  }
}

void SdlHost::speaker_changed() {
  ending_.end_if_asked();
  const std::uint32_t frequency_hz = machine_.speaker.frequency_hz;
  if (frequency_hz != 0 && !speaker_.is_open()) open_speaker();
  speaker_.change(frequency_hz, clock_.program_time_at(Clock::now()));
}

void SdlHost::open_speaker() {
  // The device opens for a tone, after the picture that goes with it is shown
  // (opening takes milliseconds, under a sound server many). That time is the
  // host's, not the program's, so the tone keeps its moment and its length.
  const auto before = Clock::now();
  present_if_needed(before);
  if (!speaker_.begin_opening([this] { wake_up_.wake(); })) return;
  // Meanwhile the window lives on: its events, its presents, the way out.
  const auto give_up = before + kSpeakerOpening;
  while (speaker_.opening()) {
    const auto now = Clock::now();
    if (now >= give_up) {
      speaker_.give_up_opening();
      write_standard_error(kSpeakerNotOpenedLine);
      break;
    }
    present_if_needed(now);
    wait_for_event(give_up);
    handle_pending_events();
  }
  speaker_.finish_opening();
  clock_.host_took(Clock::now() - before);
}

bool SdlHost::open_graphics() {
  if (window_) return true;
  if (window_failed_) return false;
  std::string error;
  const Settings& in_force = settings_.in_force();
  window_ = Window::open({in_force.window_size, in_force.fullscreen, in_force.maximized}, error);
  if (!window_) {
    window_failed_ = true;
    // The graphics library's own failure follows, in the program's words.
    write_all(STDERR_FILENO, "glimtok: the window cannot be opened: " + error +
                                 "; start the game in a desktop session. The game's own report "
                                 "follows:\n");
    return false;
  }
  settings_.window_opened(window_->opened_size());
  end_when_the_display_goes(speaker_);
  wake_up_.set_events_running(true);
  return true;
}

bool SdlHost::write(machine::Stream stream, std::string_view bytes) {
  ending_.end_if_asked();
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
