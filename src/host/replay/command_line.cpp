/*
 * Turns the arguments into a CommandLine through one table, kOptions, whose rows pair an option
 * with the setter that checks and stores its value; usage_text prints the same table. An option's
 * setter gives nothing on success, or a text of what it would have accepted. parse_command_line
 * leaves the key script's source as given, and read_key_script later fetches the script from it.
 */
#include "host/replay/command_line.h"

#include <unistd.h>

#include <array>
#include <charconv>

#include "host/keys/key_script_file.h"
#include "host/options/option_reader.h"
#include "host/replay/replay.h"
#include "host/system/utf8_path.h"

namespace glimtok::replay {
namespace {

// Three names give "a, b or c", two give "a or b", one stands alone and none gives an empty text.
std::string joined(std::span<const std::string_view> names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// A name from `names`, or the refusal that lists them.
host::ValueRefusal check_name(std::string_view name, std::span<const std::string_view> names) {
  for (std::string_view known : names) {
    if (known == name) return std::nullopt;
  }
  return joined(names);
}

// The whole text must be a decimal number that fits 32 bits: from_chars skips no spaces and takes
// no plus sign, and the end check catches leftovers, so " 3", "+3", "3x" and "4294967296" all give
// nothing.
std::optional<std::uint32_t> count_of(std::string_view text) {
  std::uint32_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return count;
}

using host::ValueRefusal;

// One setter for every switch: the member is a template argument, so each instance has the same
// signature as the setters that take a value.
template <auto member>
ValueRefusal set_flag(CommandLine& line, std::string_view) {
  line.*member = true;
  return {};
}

ValueRefusal set_out(CommandLine& line, std::string_view folder) {
  line.out = host::path_of_utf8(folder);
  return {};
}

ValueRefusal set_refused_font(CommandLine& line, std::string_view name) {
  // A wrong name is caught here as a usage error that lists the choices; run_replay would throw
  // std::invalid_argument for it.
  if (auto refusal = check_name(name, font_report_names())) return refusal;
  line.refuse_font = name;
  return {};
}

ValueRefusal set_refused_driver(CommandLine& line, std::string_view name) {
  if (auto refusal = check_name(name, driver_report_names())) return refusal;
  line.refuse_driver = name;
  return {};
}

ValueRefusal set_no_graphics_after(CommandLine& line, std::string_view count) {
  line.no_graphics_after = count_of(count);
  // Tests whether there is a number, not whether it is zero: 0 is accepted and makes the very
  // first opening fail.
  if (!line.no_graphics_after) return "a number of openings";
  return {};
}

ValueRefusal set_opponent(CommandLine& line, std::string_view text) {
  line.opponent = session::parse_opponent(text);
  if (!line.opponent) return "SEAT:LEVEL (one or two, perfect or casual)";
  return {};
}

ValueRefusal set_seed(CommandLine& line, std::string_view text) {
  std::uint64_t seed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  // As strict as count_of, but over 64 bits. The number goes into a local first, so a refused text
  // leaves the default seed in place.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return "a whole number from 0 to 18446744073709551615";
  }
  line.seed = seed;
  return {};
}

ValueRefusal set_video(CommandLine& line, std::string_view file) {
  line.video = file;
  return {};
}

ValueRefusal set_video_size(CommandLine& line, std::string_view text) {
  const auto size = files::parse_video_size(text);
  if (!size) {
    return "WxH, even numbers from " + std::to_string(files::kMinVideoSide) + " to " +
           std::to_string(files::kMaxVideoSide);
  }
  line.video_size = *size;
  return {};
}

// The one argument, the key script; kept as given until the options are all read.
std::optional<std::string> set_keys(CommandLine& line, std::string_view keys) {
  // The flag, not an empty `keys`, tells that a script came, so an empty argument counts as one
  // and a second is still refused after it.
  if (line.keys_given) return "one key script only, but another came: " + std::string(keys);
  line.keys = keys;
  line.keys_given = true;
  return std::nullopt;
}

// The count is part of the type: a new row needs it raised, or the table does not compile, while a
// count too high would leave a blank row at the end.
constexpr std::array<host::OptionRow<CommandLine>, 14> kOptions = {{
    {"--out", "DIR", "snapshots at key reads and delays, and sound, into DIR", &set_out},
    {"--video", "FILE", "the run as a video with its sound: .webm, .mp4 or .mkv (lossless)",
     &set_video},
    {"--video-size", "WxH", "the video's size (960x720 if not given)", &set_video_size},
    {"--pace", "", "keys after their {Wait N}, as a recording was played",
     &set_flag<&CommandLine::pace>},
    {"--refuse-font", "NAME", "damage that font, so that its registration is refused",
     &set_refused_font},
    {"--refuse-driver", "NAME", "damage that driver likewise", &set_refused_driver},
    {"--no-graphics", "", "every opening of graphics fails, as for lack of memory",
     &set_flag<&CommandLine::no_graphics>},
    {"--no-graphics-after", "N", "the first N openings succeed, every later one fails",
     &set_no_graphics_after},
    {"--opponent", "SEAT:LEVEL", "the computer plays seat one or two, perfect or casual",
     &set_opponent},
    {"--seed", "N", "the casual computer's random start (1 if not given)", &set_seed},
    {"--help", "", "show this help and end", &set_flag<&CommandLine::help>},
    {"--version", "", "show the version and end", &set_flag<&CommandLine::version>},
    {"-h", "", "", &set_flag<&CommandLine::help>},
    {"-V", "", "", &set_flag<&CommandLine::version>},
}};

}  // namespace

const std::string& usage_text() {
  // Built at the first call and kept, so the reference handed out stays valid while the program
  // runs.
  static const std::string text =
      "usage: glimtok-replay [OPTION]... KEYS\n"
      "Runs Glim-Tok headless, its keys typed from the key script KEYS, and records\n"
      "what it shows and sounds.\n\n" +
      host::option_lines<CommandLine>(kOptions) +
      "\nKEYS is the key script: typed characters, {Name} keys, {{ for a brace;\n"
      "- reads it from standard input, @FILE from a file. On its turn the computer's\n"
      "move comes before the script's next key.\n";
  return text;
}

std::variant<CommandLine, UsageError> parse_command_line(std::span<const std::string_view> args) {
  CommandLine line;
  if (auto refusal = host::read_options<CommandLine>(args, kOptions, line, &set_keys)) {
    return UsageError{std::move(*refusal)};
  }
  // Checked only after all options are read, since --help and --version are complete without a
  // script wherever they stand.
  if (!line.keys_given && !line.help && !line.version) return UsageError{"no key script given"};
  return line;
}

std::variant<std::string, UsageError> read_key_script(std::string_view keys_argument) {
  auto read = [&]() -> std::variant<std::string, host::ScriptReadError> {
    if (keys_argument == "-")
      return host::read_key_script_from(STDIN_FILENO, "from standard input");
    return host::read_key_script_file(std::string(keys_argument.substr(1)));
  };
  // Must come before read(), whose last branch drops the first character on the strength of its
  // being '@': "@run.txt" opens "run.txt". A script typed on the command line therefore cannot
  // begin with '@' or be a lone "-".
  if (keys_argument != "-" && !keys_argument.starts_with('@')) return std::string(keys_argument);
  auto script = read();
  if (auto* error = std::get_if<host::ScriptReadError>(&script)) return UsageError{error->message};
  return std::get<std::string>(std::move(script));
}

}  // namespace glimtok::replay
