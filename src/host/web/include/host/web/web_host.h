#pragma once
// The web host: the program's screen on the page's canvas, its keys from the
// page's keyboard events (and a typed key script), its speaker through Web
// Audio, its delays in real time. Key reads and delays await a promise of
// the page, so a waiting program costs nothing; it presents only then.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/key_script.h"
#include "host/common/program_clock.h"
#include "host/common/scaler.h"
#include "host/web/speaker_output.h"
#include "machine/display.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace glimtok::web {

// As the page's handle names them.
enum class RunState : std::uint8_t { Starting, Waiting, Busy, Ended };

class WebHost final : public machine::Host {
 public:
  using Clock = host::ProgramClock::Clock;

  // Half a period of the text cursor's blink: 8 frames at 60 Hz.
  static constexpr auto kCursorBlinkHalfPeriod = std::chrono::milliseconds(133);

  WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  machine::Machine& machine() { return machine_; }

  // A key press of the page; false when the page leaves the event to the browser.
  bool key_down(std::string_view key, std::string_view code, std::uint8_t modifiers);
  // Types a script's keys one at a time as the program reads them, as the replay tool does.
  void type(std::vector<host::ScriptKey> keys);
  // The canvas now has this many device pixels.
  void resize(int width, int height);
  // The run is over: silent, the last screen presented without the cursor.
  void finish(int exit_code);

  // The speaker log as the replay tool writes it, timed by the program's delays.
  const std::string& speaker_log() const { return speaker_log_; }

  void wait_for_key() override;
  void key_read() override;
  void delay(std::uint32_t delay_ms) override;
  void speaker_changed() override;
  bool write(machine::Stream stream, std::string_view bytes) override;

 private:
  void type_next_key();
  void wake();
  void set_state(RunState state);
  // Sleeps until the page wakes it or until `until`.
  void sleep(std::optional<Clock::time_point> until);
  bool cursor_shown(Clock::time_point now) const;
  std::optional<Clock::time_point> next_blink(Clock::time_point now) const;
  void present_if_needed(Clock::time_point now, bool cursor_allowed = true);
  void log(std::string_view line);

  machine::Machine machine_{*this};
  host::ProgramClock clock_;
  // The host's time spent on speaker changes since the program last blocked.
  Clock::duration speaker_work_{};
  SpeakerOutput speaker_;
  std::deque<host::ScriptKey> script_;
  RunState state_ = RunState::Starting;
  int exit_code_ = -1;

  const Clock::time_point cursor_epoch_ = Clock::now();
  machine::Picture picture_;
  host::Scaler scaler_;
  std::unique_ptr<std::uint32_t[]> scaled_;  // what the scaler keeps drawn, 0x00RRGGBB
  std::unique_ptr<std::uint32_t[]> canvas_;  // the same as the canvas's ImageData bytes
  int canvas_width_ = 0;
  int canvas_height_ = 0;
  bool canvas_changed_ = true;
  std::optional<std::uint64_t> presented_generation_;
  bool presented_cursor_ = false;

  std::uint64_t virtual_ms_ = 0;
  std::string speaker_log_;
};

}  // namespace glimtok::web
