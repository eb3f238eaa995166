#pragma once
// The window host: the program's screen in a window, its keys from the
// window's keyboard, its speaker on the audio output, its delays in real time.
// It presents only when the program blocks and sleeps in the event wait.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "host/common/program_clock.h"
#include "host/sdl/command_line.h"
#include "host/sdl/key_translator.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/session_recording.h"
#include "host/sdl/settings.h"
#include "host/sdl/signal_watcher.h"
#include "host/sdl/speaker_output.h"
#include "host/sdl/stream_writer.h"
#include "host/sdl/window.h"
#include "machine/display.h"
#include "machine/host.h"
#include "machine/machine.h"

union SDL_Event;
struct SDL_WindowEvent;

namespace glimtok::sdl {

class SdlHost final : public machine::Host {
 public:
  using Clock = host::ProgramClock::Clock;

  // Half a period of the text cursor's blink: 8 frames at 60 Hz.
  static constexpr auto kCursorBlinkHalfPeriod = std::chrono::milliseconds(133);

  // Construct it before any other thread is started: it takes the signals.
  // `kept`: the settings from earlier runs, which `options` override; a
  // setting changed in the window is saved into `settings_file`.
  explicit SdlHost(const Options& options = {}, const Settings& kept = {},
                   std::optional<std::filesystem::path> settings_file = std::nullopt);
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;
  ~SdlHost() override;

  machine::Machine& machine() { return machine_; }
  // Before the program starts: write every key it reads into the recorder
  // (--record), or type a recording's keys at its pace while the player's go
  // nowhere (--watch); once the recording is all typed, the keys are the player's again.
  void record_to(std::unique_ptr<SessionRecorder> recorder);
  void watch(host::CompactKeyScript keys);
  // The program has ended with `exit_code`. When it ended by itself, its
  // last screen stays in the window until a key press, a click or the close
  // button; a signal to end (SIGTERM, SIGHUP) ends the wait at once. Gives
  // the process's exit code.
  int show_last_screen(int exit_code);
  // The run is over: the recording is complete, the speaker falls silent and
  // the window disappears.
  void finish();

  void wait_for_key() override;
  void key_read() override;
  void delay(std::uint32_t delay_ms) override;
  void speaker_changed() override;
  bool open_graphics() override;
  bool write(machine::Stream stream, std::string_view bytes) override;
  bool output_is_terminal() const override { return output_is_terminal_; }

 private:
  void on_signal(int signal, bool from_terminal);
  void wake();
  void handle(const SDL_Event& event);
  void handle_pending_events();
  // Print Screen: the screen as it stands into the pictures folder; a failure says so and no more.
  void take_screenshot();
  // Sleeps until an event, `until`, or for good; handles the event.
  void wait_for_event(std::optional<Clock::time_point> until);
  void present_if_needed(Clock::time_point now);
  bool cursor_shown(Clock::time_point now) const;
  const machine::Picture& picture(bool cursor);
  // When the text cursor next blinks; nothing in graphics mode.
  std::optional<Clock::time_point> next_blink(Clock::time_point now) const;
  void end_if_asked();
  [[noreturn]] void end_now();
  // A key into the buffer, and Ctrl+Break, from the keyboard or a recording.
  void type(machine::BiosKey key, Clock::time_point now);
  void press_ctrl_break(Clock::time_point now);
  bool watching() const { return playback_ && !playback_->done(); }
  // The recording's keys whose time has come, as far as the buffer takes them.
  void type_due_keys(Clock::time_point now);
  // When the next thing to do without an event comes: a blink or a recording's key.
  std::optional<Clock::time_point> next_wake(Clock::time_point now) const;
  void end_recording();
  // A key press, click or close that dismisses the last screen.
  void dismiss_if_asked(const SDL_Event& event);
  // What the window's events ask of it: a present, or a new size to remember.
  void follow(const SDL_WindowEvent& event);
  void toggle_fullscreen();
  // Saves the settings if they changed; a failure is said once.
  void remember(const Settings& changed);

  const Options options_;
  Settings kept_;      // as saved
  Settings settings_;  // as in force in this run
  std::optional<std::filesystem::path> settings_file_;
  bool settings_failure_said_ = false;
  std::optional<WindowSize> window_size_;  // the window's own, outside fullscreen
  machine::Machine machine_{*this};
  KeyTranslator keys_;
  host::ProgramClock clock_;
  SpeakerOutput speaker_;
  std::unique_ptr<Window> window_;
  bool window_failed_ = false;
  bool ended_at_once_ = false;  // the window closed or a signal ended the program
  bool showing_last_screen_ = false;
  bool last_screen_dismissed_ = false;
  bool output_is_terminal_ = false;
  const Clock::time_point cursor_epoch_ = Clock::now();
  std::optional<std::uint64_t> presented_generation_;
  bool presented_cursor_ = false;
  // The picture with the cursor off and on, each made once per generation,
  // so that a blink renders nothing.
  struct RenderedPicture {
    std::uint64_t generation = 0;
    machine::Picture picture;
  };
  std::array<RenderedPicture, 2> pictures_;
  ScreenshotSaver screenshots_;

  // Recorded sessions. The keys in the buffer, with when each came, so that a
  // read can tell the recorder which key it took.
  struct TypedKey {
    machine::BiosKey key;
    Clock::time_point pressed;
  };
  std::deque<TypedKey> typed_;
  std::unique_ptr<SessionRecorder> recorder_;
  std::optional<SessionPlayback> playback_;

  // Shared with the signal thread.
  std::atomic<bool> end_asked_{false};
  // When Ctrl+Break was first pressed, in ticks of Clock; 0 for not yet.
  std::atomic<Clock::rep> break_pressed_{0};
  std::mutex wake_mutex_;
  std::condition_variable woken_;
  bool wake_pending_ = false;
  bool events_running_ = false;  // SDL's event queue takes wake-up events

  StreamWriter writer_{[this] { wake(); }};
  std::unique_ptr<SignalWatcher> signals_;
};

}  // namespace glimtok::sdl
