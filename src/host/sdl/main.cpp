// glimtok: the game in a window.

#include <SDL_version.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/sdl/command_line.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/session_recording.h"
#include "host/sdl/settings.h"
#include "host/sdl/signal_watcher.h"
#include "host/sdl/starting_console.h"
#include "host/system/program_arguments.h"
#include "host/system/standard_streams.h"
#include "host/system/utf8_path.h"
#include "shell/program.h"

namespace {

using glimtok::host::write_all;

constexpr int kFailedAnswerExitCode = 1;
// As when the window is closed or a stop signal comes while the game runs.
constexpr int kEndedExitCode = 255;

std::string version_text() {
  SDL_version linked{};
  SDL_GetVersion(&linked);
  return "glimtok " GLIMTOK_VERSION "\nSDL " + std::to_string(linked.major) + "." +
         std::to_string(linked.minor) + "." + std::to_string(linked.patch) + "\n";
}

// The answer to --help or --version on standard output; a failed write is
// said on standard error.
int answer(std::string_view text, std::string_view what) {
  if (write_all(STDOUT_FILENO, text)) return 0;
  const std::string reason = std::strerror(errno);
  write_all(STDERR_FILENO, "glimtok: cannot write the " + std::string(what) + ": " + reason + "\n");
  return kFailedAnswerExitCode;
}

int refuse(const std::string& message) {
  write_all(STDERR_FILENO, "glimtok: " + message + "\n");
  return glimtok::sdl::kUsageExitCode;
}

}  // namespace

namespace {

// The game, from its command line to its exit code.
int run(int argc, char** argv) {
  glimtok::sdl::block_watched_signals();
  glimtok::sdl::use_the_starting_console();
  glimtok::host::prepare_standard_streams();
  const std::vector<std::string> arguments = glimtok::host::program_arguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  auto parsed = glimtok::sdl::parse_command_line(args);
  if (const auto* refused = std::get_if<glimtok::sdl::UsageError>(&parsed)) {
    // As GNU tools do: the reason, and where the usage is, not the usage itself.
    write_all(STDERR_FILENO, "glimtok: " + refused->message + "\nTry 'glimtok --help'.\n");
    return glimtok::sdl::kUsageExitCode;
  }
  const auto& options = std::get<glimtok::sdl::Options>(parsed);
  if (options.help) return answer(glimtok::sdl::usage_text(), "help");
  if (options.version) return answer(version_text(), "version");

  // A recording that cannot be watched or written is refused before any window
  // opens; the one recorded is always a new file, never the one watched.
  glimtok::host::CompactKeyScript watched;
  if (options.watch) {
    // The stop signals wait for the watcher, which does not run yet: a read
    // that waits (a pipe with no writer) watches for them itself.
    const int stop_fd = glimtok::sdl::pending_stop_signal_fd();
    auto loaded = glimtok::sdl::load_recording(*options.watch, stop_fd);
    if (stop_fd >= 0) ::close(stop_fd);
    if (const auto* why = std::get_if<std::string>(&loaded)) {
      if (why->empty()) return kEndedExitCode;
      return refuse(*why);
    }
    watched = std::get<glimtok::host::CompactKeyScript>(std::move(loaded));
  }

  std::unique_ptr<glimtok::sdl::SessionRecorder> recorder;
  if (options.record) {
    std::string why;
    recorder = glimtok::sdl::SessionRecorder::create(*options.record, why);
    if (!recorder) {
      return refuse("cannot record to " + glimtok::host::utf8_of(*options.record) + ": " + why);
    }
  }
  // A line that cannot be read is said here, once, and is gone from the file
  // only when a setting changes and the file is written again.
  const auto settings_file = glimtok::sdl::settings_location();
  glimtok::sdl::ReadSettings kept;
  if (settings_file) kept = glimtok::sdl::load_settings(*settings_file);
  for (const std::string& line : kept.skipped) write_all(STDERR_FILENO, "glimtok: " + line + "\n");

  glimtok::sdl::SdlHost host(options, kept.settings, settings_file);
  if (recorder) host.record_to(std::move(recorder));
  if (options.watch) host.watch(std::move(watched));
  const int exit_code = host.show_last_screen(glimtok::RunProgram(host.machine(), host.words()));
  host.finish();
  return exit_code;
}

}  // namespace

// An exception that no layer answers (no memory left, a folder that cannot be read)
// ends the run with one line rather than an abort.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    write_all(STDERR_FILENO, std::string("glimtok: ") + failure.what() + "\n");
  } catch (...) {
    write_all(STDERR_FILENO, "glimtok: an unknown failure\n");
  }
  return kFailedAnswerExitCode;
}
