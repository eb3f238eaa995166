#include "host/replay/command_line.h"

#include <unistd.h>

#include <charconv>

#include "host/common/key_script_file.h"
#include "host/replay/replay.h"

namespace glimtok::replay {
namespace {

std::string joined(std::span<const std::string_view> names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

std::optional<UsageError> check_name(std::string_view option, std::string_view name,
                                     std::span<const std::string_view> names) {
  for (std::string_view known : names) {
    if (known == name) return std::nullopt;
  }
  return UsageError{std::string(option) + " takes " + joined(names) + ", not \"" +
                    std::string(name) + "\""};
}

std::optional<std::uint32_t> count_of(std::string_view text) {
  std::uint32_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return count;
}

}  // namespace

std::string_view usage_text() {
  return "usage: glimtok-replay [--out DIR] [--refuse-font NAME] [--refuse-driver NAME]\n"
         "                      [--no-graphics] [--no-graphics-after N] KEYS\n"
         "KEYS is the key script: typed characters, {Name} keys, {{ for a brace;\n"
         "- reads it from standard input, @FILE from a file.\n"
         "--no-graphics: opening graphics fails; --no-graphics-after N: the first N\n"
         "openings succeed and every later one fails.\n";
}

std::variant<CommandLine, UsageError> parse_command_line(std::span<const std::string_view> args) {
  CommandLine line;
  std::optional<std::string> keys;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 == args.size()) return std::nullopt;
      return std::string(args[++i]);
    };
    const bool is_option = !options_ended && arg.starts_with("-") && arg != "-";
    if (!is_option) {
      if (keys) return UsageError{"one key script only, but another came: " + std::string(arg)};
      keys = std::string(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--no-graphics") {
      line.no_graphics = true;
    } else if (arg == "--no-graphics-after") {
      auto given = value();
      if (!given) return UsageError{std::string(arg) + " needs an argument"};
      line.no_graphics_after = count_of(*given);
      if (!line.no_graphics_after) {
        return UsageError{std::string(arg) + " takes a number of openings, not \"" + *given + "\""};
      }
    } else if (arg == "--out" || arg == "--refuse-font" || arg == "--refuse-driver") {
      auto given = value();
      if (!given) return UsageError{std::string(arg) + " needs an argument"};
      if (arg == "--out") {
        line.out = *given;
      } else if (arg == "--refuse-font") {
        if (auto error = check_name(arg, *given, font_report_names())) return *error;
        line.refuse_font = *given;
      } else {
        if (auto error = check_name(arg, *given, driver_report_names())) return *error;
        line.refuse_driver = *given;
      }
    } else {
      return UsageError{"unknown option " + std::string(arg)};
    }
  }
  if (!keys && !line.help) return UsageError{"no key script given"};
  line.keys = keys.value_or("");
  return line;
}

std::variant<std::string, UsageError> read_key_script(std::string_view keys_argument) {
  auto read = [&]() -> std::variant<std::string, host::ScriptReadError> {
    if (keys_argument == "-")
      return host::read_key_script_from(STDIN_FILENO, "from standard input");
    return host::read_key_script_file(std::string(keys_argument.substr(1)));
  };
  if (keys_argument != "-" && !keys_argument.starts_with('@')) return std::string(keys_argument);
  auto script = read();
  if (auto* error = std::get_if<host::ScriptReadError>(&script)) return UsageError{error->message};
  return std::get<std::string>(std::move(script));
}

}  // namespace glimtok::replay
