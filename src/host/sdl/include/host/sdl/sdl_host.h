#pragma once
// The window host: the program's screen in a window, its keys from the
// window's keyboard, its speaker on the audio output, its delays in real time.
// It presents only when the program blocks and sleeps in the event wait. Its
// rooms: how the run ends from outside, the settings kept, the session's keys
// (recorded and watched), and what the window shows.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "graphics/drawn_words.h"
#include "host/clock/program_clock.h"
#include "host/sdl/command_line.h"
#include "host/sdl/ending.h"
#include "host/sdl/kept_settings.h"
#include "host/sdl/key_translator.h"
#include "host/sdl/screen_presenter.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/session_recording.h"
#include "host/sdl/settings.h"
#include "host/sdl/speaker_output.h"
#include "host/sdl/speech.h"
#include "host/sdl/stream_writer.h"
#include "host/sdl/wake_up.h"
#include "host/sdl/window.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "session/opponent.h"
#include "session/pointer_targets.h"
#include "session/session.h"
#include "words/said_text.h"

union SDL_Event;
struct SDL_WindowEvent;

namespace glimtok::sdl {

// How long the first tone after a silence waits for the audio device; one that
// takes longer leaves the game silent, with this line.
inline constexpr auto kSpeakerOpening = std::chrono::milliseconds(500);
inline constexpr std::string_view kSpeakerNotOpenedLine =
    "glimtok: no sound: the audio device did not open within half a second\n";

class SdlHost final : public machine::Host, private session::SessionHost {
 public:
  using Clock = host::ProgramClock::Clock;

  // Construct it before any other thread is started: it takes the signals.
  // `kept`: the settings from earlier runs, which `options` override; a
  // setting changed in the window is saved into `settings_file`.
  explicit SdlHost(const Options& options = {}, const Settings& kept = {},
                   std::optional<std::filesystem::path> settings_file = std::nullopt);
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;
  ~SdlHost() override;

  machine::Machine& machine() { return machine_; }
  // What the screen says, kept as the program draws (RunProgram's words).
  graphics::DrawnWords& words() { return words_; }
  // Before the program starts: write every key it reads into the recorder
  // (--record), or type a recording's keys at its pace while the player's go
  // nowhere (--watch).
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
  void handle(const SDL_Event& event);
  void handle_pending_events();
  // Sleeps until an event, `until`, or for good; handles the event.
  void wait_for_event(std::optional<Clock::time_point> until);
  void present_if_needed(Clock::time_point now);
  // Opens the audio device for a tone, waiting for it at most kSpeakerOpening.
  void open_speaker();
  std::optional<Clock::time_point> next_blink(Clock::time_point now) const;
  // When the next thing to do without an event comes: a blink, a recording's
  // key, the audio device's closing.
  std::optional<Clock::time_point> next_wake(Clock::time_point now) const;
  // A key press, click or close that dismisses the last screen.
  void dismiss_if_asked(const SDL_Event& event);
  // What the window's events ask of it: a present, or a new size to keep.
  void window_changed(const SDL_WindowEvent& event);
  void toggle_fullscreen();
  // A click or a tap: the key of what it points at, typed as the person's.
  void pointed(int x, int y);
  // The pointer's shape over what it points at now.
  void update_pointer();
  std::optional<char> key_under(int x, int y) const;
  std::vector<words::SaidText> texts_on_show() const override { return words_.on_show(); }
  // What the session tells: a key refused, said in the title bar and aloud.
  void refused(const session::Refusal& refusal, session::Source source) override;
  void refusal_over() override;
  void tell(const std::string& sentence) override;
  // Print Screen: the screen as it stands into the pictures folder; a failure says so and no more.
  void take_screenshot();
  // --speak, or Scroll Lock: speech-dispatcher connecting; one line, later, on why not.
  void start_speech();
  // What appeared since the words were last spoken, said aloud.
  void speak_changes();
  // Scroll Lock: the whole screen aloud again, without the program seeing a key.
  void read_screen();
  // Another client destroyed the window: one line, then as when it is closed.
  void end_if_window_destroyed();

  KeptSettings settings_;
  machine::Machine machine_{*this};
  graphics::DrawnWords words_{machine_.video};
  std::unique_ptr<Speech> speech_;  // once asked for, also when it fell silent
  KeyTranslator keys_;
  host::ProgramClock clock_;
  SpeakerOutput speaker_;
  std::unique_ptr<Window> window_;
  bool window_failed_ = false;
  ScreenPresenter presenter_{machine_.video};
  session::Session session_{machine_, *this};
  // Where the pointer was last seen in the window, for its shape as the screen changes.
  std::optional<std::pair<int, int>> pointer_;
  bool output_is_terminal_ = false;
  bool showing_last_screen_ = false;
  bool last_screen_dismissed_ = false;
  bool window_destroyed_said_ = false;
  // A saved picture wakes the event loop, which names it in the title.
  ScreenshotSaver screenshots_;

  WakeUp wake_up_;
  StreamWriter writer_{[this] { wake_up_.wake(); }};
  Ending ending_;
};

}  // namespace glimtok::sdl
