#pragma once
// The web host: the program's screen on the page's canvas (at its own size:
// the page enlarges it and blinks the cursor), its keys from the
// page's keyboard events (and a typed key script), its speaker through Web
// Audio, its delays in real time. Key reads and delays await a promise of
// the page, so a waiting program costs nothing; it presents only then.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/drawn_words.h"
#include "host/clock/program_clock.h"
#include "host/keys/key_script.h"
#include "host/web/key_translator.h"
#include "host/web/speaker_output.h"
#include "machine/display.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "session/opponent.h"
#include "session/told.h"
#include "words/said_text.h"

namespace glimtok::web {

// As the page's handle names them.
enum class RunState : std::uint8_t { Starting, Waiting, Busy, Ended };

class WebHost final : public machine::Host {
 public:
  using Clock = host::ProgramClock::Clock;

  WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  machine::Machine& machine() { return machine_; }
  // What the screen says, for the page's keys (and whoever reads it to the player).
  graphics::DrawnWords& words() { return words_; }

  // A key press of the page, as translated; not `taken`: the page leaves the event to the browser.
  KeyOutcome key_down(std::string_view key, std::string_view code, std::uint8_t modifiers);
  // A key press on a peer's page: typed as the page's own are, but it asks nothing of this page
  // (no fullscreen); false when it gives no BIOS key (nor Ctrl+Break).
  bool peer_key(std::string_view key, std::string_view code, std::uint8_t modifiers);
  // Presents video memory that another page's program wrote (a guest shows its host's screen).
  void show(bool cursor_allowed);
  // Types a script's keys one at a time as the program reads them, as the replay tool does;
  // false once the run has ended.
  bool type(std::vector<host::ScriptKey> keys);
  // The computer at a seat from the next match on (nothing: a person plays both).
  void choose_opponent(std::optional<session::OpponentChoice> choice, std::uint64_t seed);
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
  // A key into the buffer, and into the page's recording.
  void push_key(machine::BiosKey key);
  void press_ctrl_break();
  void forget_script();
  void take(const KeyOutcome& outcome);
  // The computer's key at this key read, if it is its turn.
  std::optional<session::Opponent::PlannedKey> plan_move();
  void wake();
  void set_state(RunState state);
  // Sleeps until the page wakes it or until `until`.
  void sleep(std::optional<Clock::time_point> until);
  void present_if_needed();
  void present_picture();
  void present_cursor();
  void tell_words();
  void log(std::string_view line);

  machine::Machine machine_{*this};
  graphics::DrawnWords words_{machine_.video};
  std::vector<words::SaidText> shown_;  // what the page was last told the screen says
  session::MovesTold told_;             // what was last announced, a move once it is whole
  host::ProgramClock clock_;
  // The host's time spent on speaker changes since the program last blocked.
  Clock::duration speaker_work_{};
  SpeakerOutput speaker_;
  std::vector<host::ScriptKey> script_;
  std::size_t script_next_ = 0;  // the script's next key to type
  // The computer playing now, and the one chosen for the next match.
  std::optional<session::Opponent> opponent_;
  std::optional<session::Opponent> chosen_opponent_;
  bool in_match_ = false;  // at the last key read
  RunState state_ = RunState::Starting;
  int exit_code_ = -1;

  // The text cursor as the page shows it: its cell and colour; row -1 for none.
  struct CursorShown {
    int row = -1;
    int column = -1;
    int rgb = 0;
    friend bool operator==(const CursorShown&, const CursorShown&) = default;
  };

  machine::Picture picture_;
  std::vector<std::uint32_t> canvas_;  // the canvas's ImageData bytes
  int canvas_width_ = 0;
  std::optional<std::uint64_t> presented_generation_;
  CursorShown presented_cursor_;

  std::uint64_t virtual_ms_ = 0;
  std::string speaker_log_;
};

}  // namespace glimtok::web
