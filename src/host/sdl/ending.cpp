#include "host/sdl/ending.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "machine/host.h"

namespace glimtok::sdl {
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

}  // namespace

void Ending::take_signals() {
  signals_ = std::make_unique<SignalWatcher>(
      [this](int signal, bool from_terminal) { on_signal(signal, from_terminal); });
}

void Ending::on_signal(int signal, bool from_terminal) {
  // A Ctrl+C on one not yet taken, or at the last screen, is someone who wants out now.
  if (signal == SIGINT && !at_last_screen_ && !actions_.ctrl_break_waiting()) {
    actions_.ctrl_break(from_terminal && terminal_echoes_ctrl_c());
  } else {
    actions_.silence();
    if (!asked_.exchange(true)) end_by_the_deadline();
  }
  actions_.wake();
}

void Ending::end_if_asked() {
  if (asked_) end_now();
}

void Ending::end_now() {
  actions_.silence();
  closed_ = true;
  throw machine::ProgramExit{machine::kEndedFromOutsideExitCode};
}

}  // namespace glimtok::sdl
