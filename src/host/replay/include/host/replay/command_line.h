#pragma once
// The command line of glimtok-replay: options, then the key script's source.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "host/files/video_file.h"
#include "host/keys/key_script_file.h"
#include "host/options/option_reader.h"
#include "session/opponent.h"

namespace glimtok::replay {

using host::kUsageExitCode;
// The run went to its end, but its record could not be written whole.
inline constexpr int kRecordFailedExitCode = 4;

inline constexpr std::size_t kMaxKeyScriptBytes = host::kMaxKeyScriptBytes;

struct CommandLine {
  std::string keys;  // the script itself, "-" for standard input, "@FILE" for a file
  bool keys_given = false;
  std::optional<std::filesystem::path> out;
  std::optional<std::string> refuse_font;
  std::optional<std::string> refuse_driver;
  bool no_graphics = false;
  std::optional<std::uint32_t> no_graphics_after;
  std::optional<session::OpponentChoice> opponent;
  std::uint64_t seed = 1;
  std::optional<std::filesystem::path> video;
  files::VideoSize video_size;
  bool pace = false;
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string message;  // one line, without the program's name and the line end
};

// --help's text, its option lines from the same table that reads them.
const std::string& usage_text();

// The arguments after the program's name: options as every program reads
// them (host/options/option_reader.h), and one key script.
std::variant<CommandLine, UsageError> parse_command_line(std::span<const std::string_view> args);

// The script that the KEYS argument gives. From a file or standard input, one
// line end at the end (as an editor or echo leaves it) is not part of the script.
// A source that cannot be read, a folder, or one beyond kMaxKeyScriptBytes is refused.
std::variant<std::string, UsageError> read_key_script(std::string_view keys_argument);

}  // namespace glimtok::replay
