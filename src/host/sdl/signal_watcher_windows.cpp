#include "host/sdl/signal_watcher.h"

#include <windows.h>

#include <csignal>
#include <mutex>

namespace glimtok::sdl {
namespace {

// The console's control handler is a plain function: the one watcher's answer is kept here.
std::mutex handler_mutex;
const std::function<void(int, bool)>* on_signal = nullptr;

// Called on a thread that the console starts. Ctrl+C and Ctrl+Break typed there are
// the terminal's Ctrl+C; closing the console, logging off and shutting down end the
// game as SIGTERM does on Linux.
BOOL WINAPI on_control(DWORD event) {
  const bool typed = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  {
    std::lock_guard lock(handler_mutex);
    if (on_signal == nullptr) return FALSE;
    (*on_signal)(typed ? SIGINT : SIGTERM, typed);
  }
  // Returning from any other event ends the process at once, before the game has
  // silenced the speaker and returned its code; the game ends within its deadline.
  if (!typed) ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

// Windows has no signals to hold before main: its console's events come to the handler.
void block_watched_signals() {}

// The console does not show Ctrl+C.
bool terminal_echoes_ctrl_c() {
  return false;
}

int pending_stop_signal_fd() {
  return -1;
}

SignalWatcher::SignalWatcher(std::function<void(int, bool)> answer)
    : on_signal_(std::move(answer)) {
  {
    std::lock_guard lock(handler_mutex);
    on_signal = &on_signal_;
  }
  ::SetConsoleCtrlHandler(&on_control, TRUE);
}

SignalWatcher::~SignalWatcher() {
  ::SetConsoleCtrlHandler(&on_control, FALSE);
  std::lock_guard lock(handler_mutex);
  on_signal = nullptr;
}

}  // namespace glimtok::sdl
