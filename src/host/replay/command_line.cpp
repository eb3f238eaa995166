#include "host/replay/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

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

std::string without_line_end(std::string text) {
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  return text;
}

// Reads to the end, but never more than the limit, so that an endless source
// (/dev/zero) is refused before it fills the memory.
std::variant<std::string, UsageError> read_script_from(int fd, const std::string& name) {
  const auto refused = [&](std::string_view why) {
    return UsageError{"cannot read the key script " + name + ": " + std::string(why)};
  };
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) return refused("it is a folder");
  std::string text;
  std::array<char, 65536> chunk;
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refused(errno == EISDIR ? "it is a folder" : std::strerror(errno));
    if (got == 0) break;
    if (text.size() + static_cast<std::size_t>(got) > kMaxKeyScriptBytes) {
      return refused("it is larger than " + std::to_string(kMaxKeyScriptBytes >> 20) + " MiB");
    }
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return without_line_end(std::move(text));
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
  if (keys_argument == "-") return read_script_from(STDIN_FILENO, "from standard input");
  if (!keys_argument.starts_with('@')) return std::string(keys_argument);
  const std::string path(keys_argument.substr(1));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return UsageError{"cannot read the key script " + path + ": " + std::strerror(errno)};
  auto script = read_script_from(fd, path);
  ::close(fd);
  return script;
}

}  // namespace glimtok::replay
