#pragma once
// How a run ends from outside the program. SIGTERM and SIGHUP end it at once,
// as closing the window does: the speaker falls silent at the signal, and the
// program ends from the host's next call, with kEndedFromOutsideExitCode; a
// deadline ends the process when that call does not come (a display that no
// longer answers can hold the main thread). SIGINT is Ctrl+Break; a second
// one while the first still waits for the program, or one at the last
// screen, ends the run as SIGTERM does.

#include <atomic>
#include <functional>
#include <memory>

#include "host/sdl/signal_watcher.h"

namespace glimtok::sdl {

class Ending {
 public:
  struct Actions {
    std::function<void()> silence;  // the speaker, at once
    // Ctrl+C from a terminal or a process; `echoed`: the terminal has shown "^C" already.
    std::function<void(bool echoed)> ctrl_break;
    // Whether a Ctrl+Break still waits for the program to take it.
    std::function<bool()> ctrl_break_waiting;
    std::function<void()> wake;  // the main thread, out of its wait
  };

  explicit Ending(Actions actions) : actions_(std::move(actions)) {}
  Ending(const Ending&) = delete;
  Ending& operator=(const Ending&) = delete;
  ~Ending() { stop_taking_signals(); }

  // From now on the signals come here, on a thread of their own: call it
  // before any other thread is started.
  void take_signals();
  void stop_taking_signals() { signals_.reset(); }

  // Whether the run was ended from outside: a signal asked for it, or the window closed.
  bool ended() const { return asked_ || closed_; }
  // Ends the program (throws machine::ProgramExit) if a signal has asked for it.
  void end_if_asked();
  // From now on a Ctrl+C ends the run. Call it before taking a Ctrl+Break
  // still waiting, so that none falls between.
  void last_screen_begins() { at_last_screen_ = true; }
  // The window was closed: ends the program.
  [[noreturn]] void end_now();

 private:
  void on_signal(int signal, bool from_terminal);

  Actions actions_;
  std::atomic<bool> asked_{false};  // set by the signals' thread
  std::atomic<bool> at_last_screen_{false};
  bool closed_ = false;
  std::unique_ptr<SignalWatcher> signals_;
};

}  // namespace glimtok::sdl
