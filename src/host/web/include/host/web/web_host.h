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
#include "session/pointer_targets.h"
#include "session/session.h"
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
  // A key press on a peer's page: typed as the friend's, judged by the friend's seat, and it
  // asks nothing of this page (no fullscreen); false when it gives no BIOS key (nor Ctrl+Break).
  bool peer_key(std::string_view key, std::string_view code, std::uint8_t modifiers);
  // Presents video memory that another page's program wrote (a guest shows its host's screen).
  void show(bool cursor_allowed);
  // Types a script's keys one at a time as the program reads them, as the replay tool does;
  // false once the run has ended, and while a recording plays.
  bool type(std::vector<host::ScriptKey> keys);
  // Plays a recording (a shared link's) at its pace, typed as recorded whatever the seats;
  // until its last key the keys, taps and scripts of this page and of the friend go nowhere.
  // False once the run has ended.
  bool watch(std::vector<host::ScriptKey> keys);
  bool watching() const { return session_.watching(); }
  // The computer at a seat from the next match on (nothing: a person plays both).
  void choose_opponent(std::optional<session::OpponentChoice> choice, std::uint64_t seed);
  // The friend on another page: at one seat, or both shared with the person here.
  void seat_friend(std::optional<session::Seat> seat) { session_.seat_friend(seat); }
  const session::SeatHolders& seats() const { return session_.holders(); }
  // What a click or tap at a point of the picture (in its pixels) types; nothing off every target.
  std::optional<char> pointer_key(double x, double y) const;
  // The same, typed as the source's (the person here, or the friend); the key typed.
  std::optional<char> point(double x, double y, session::Source source);
  // Where a click or a tap types a key now.
  session::PointerTargets pointer_targets() const;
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
  void take(const KeyOutcome& outcome, session::Source source);
  // The session's side of the host: a member, not a second base, which would bring the
  // run time's search of class hierarchies into the page.
  struct ForSession final : session::SessionHost {
    explicit ForSession(WebHost& host) : host(host) {}
    std::vector<words::SaidText> texts_on_show() const override;
    void refused(const session::Refusal& refusal, session::Source source) override;
    void refusal_over() override;
    // Kept for the page until the picture goes with it.
    void tell(const std::string& sentence) override;
    // Into the page's recording (share.js writes it out).
    void key_let_in(machine::BiosKey key) override;
    void ctrl_break_pressed() override;
    WebHost& host;
  };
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
  std::string told_;         // what the session told since then, to be announced with the picture
  bool told_whole_ = false;  // too much was told since: the whole screen is announced instead
  host::ProgramClock clock_;
  // The host's time spent on speaker changes since the program last blocked.
  Clock::duration speaker_work_{};
  SpeakerOutput speaker_;
  ForSession for_session_{*this};
  session::Session session_{machine_, for_session_};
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
