#include "support/virtual_display.h"

#include <signal.h>

#include <stdexcept>
#include <thread>

namespace glimtok::testing {

VirtualDisplay::VirtualDisplay(int width, int height) {
  // Xvfb picks a free display number and writes it to descriptor 3 once it accepts clients.
  // Without -noreset the server starts over whenever its last client leaves (a test's
  // xdotool run), and hangs up on a client that connects meanwhile: the game then
  // finds no display.
  constexpr int kReportFd = 3;
  server_ = std::make_unique<ChildProcess>(
      Command{{"Xvfb", "-displayfd", std::to_string(kReportFd), "-screen", "0",
               std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
               "-noreset"},
              {},
              {},
              OutputTo::Captured,
              kReportFd});
  const auto number = server_->report_line(std::chrono::seconds(10));
  if (!number) throw std::runtime_error("Xvfb did not start: " + server_->standard_error());
  name_ = ":" + *number;
}

VirtualDisplay::~VirtualDisplay() {
  server_->send(SIGTERM);
  server_->wait(std::chrono::seconds(3));
}

Environment VirtualDisplay::environment() const {
  return {{"DISPLAY", name_}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
}

std::string VirtualDisplay::find_window(const std::vector<std::string>& criteria,
                                        std::chrono::milliseconds within) const {
  std::vector<std::string> argv = {"xdotool", "search"};
  argv.insert(argv.end(), criteria.begin(), criteria.end());
  const auto give_up = std::chrono::steady_clock::now() + within;
  for (;;) {
    const std::string found =
        RunCommand({argv, environment()}, std::chrono::seconds(10)).standard_output;
    if (!found.empty()) return found.substr(0, found.find('\n'));
    if (std::chrono::steady_clock::now() >= give_up) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void VirtualDisplay::signal_server(int signal) const {
  server_->send(signal);
}

}  // namespace glimtok::testing
