#pragma once
// The command line of glimtok. Every option is for this run only: none is
// saved into the settings.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "host/options/option_reader.h"
#include "session/opponent.h"

namespace glimtok::sdl {

using host::kUsageExitCode;
inline constexpr int kScaleMax = 16;
inline constexpr int kVolumeMaxPercent = 100;

// What the options ask for; nothing where an option was not given, so that
// the settings decide.
struct Options {
  bool help = false;
  bool version = false;
  std::optional<bool> fullscreen;  // --fullscreen, --window: the last one given wins
  std::optional<int> scale;        // the window this many times 320x240
  std::optional<bool> mute;
  std::optional<int> volume_percent;
  std::optional<bool> quit_at_end;  // no last screen to dismiss
  std::optional<bool> speak;        // say what the screen says through speech-dispatcher
  std::optional<std::filesystem::path> record;
  std::optional<std::filesystem::path> watch;
  // --opponent SEAT:LEVEL, or none for two people whatever the settings say.
  std::optional<std::optional<session::OpponentChoice>> opponent;

  friend bool operator==(const Options&, const Options&) = default;
};

struct UsageError {
  std::string message;  // one line, without "glimtok: " and the line end
};

std::string_view usage_text();

// The whole of `text` as a number from `lowest` to `highest`; nothing otherwise.
std::optional<int> whole_number_in(std::string_view text, int lowest, int highest);

// What --opponent and the setting take: none for two people, or a seat and level;
// nothing for any other text.
inline constexpr char kOpponentTakes[] = "none or SEAT:LEVEL (one or two, perfect or casual)";
std::optional<std::optional<session::OpponentChoice>> opponent_or_none(std::string_view text);

// The arguments after the program's name. Each option is `--name`, and one
// with a value is `--name VALUE` or `--name=VALUE`.
std::variant<Options, UsageError> parse_command_line(std::span<const std::string_view> args);

}  // namespace glimtok::sdl
