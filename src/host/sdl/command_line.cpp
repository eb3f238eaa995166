#include "host/sdl/command_line.h"

#include <array>
#include <charconv>

namespace glimtok::sdl {
namespace {

// What is wrong with an option's value, when something is.
using Refusal = std::optional<std::string>;

struct OptionSpec {
  std::string_view name;
  std::string_view value_name;  // empty for an option without a value
  std::string_view description;
  Refusal (*apply)(Options& options, std::string_view value);
};

// An option without a value that sets a member.
template <auto member, auto value>
Refusal set(Options& options, std::string_view) {
  options.*member = value;
  return {};
}

template <auto member, int lowest, int highest, const char* takes>
Refusal set_number(Options& options, std::string_view text) {
  options.*member = whole_number_in(text, lowest, highest);
  if (!(options.*member)) return takes;
  return {};
}

template <auto member>
Refusal set_file(Options& options, std::string_view text) {
  if (text.empty()) return "a file name";
  options.*member = text;
  return {};
}

constexpr char kScaleTakes[] = "a whole number from 1 to 16";
constexpr char kVolumeTakes[] = "a whole number from 0 to 100";

constexpr std::array<OptionSpec, 11> kOptions = {{
    {"--help", "", "show this help and end", &set<&Options::help, true>},
    {"--version", "", "show the versions of glimtok and SDL and end",
     &set<&Options::version, true>},
    {"--fullscreen", "", "fill the screen", &set<&Options::fullscreen, true>},
    {"--window", "", "play in a window", &set<&Options::fullscreen, false>},
    {"--scale", "N", "make the window N times 320x240 (1 to 16)",
     &set_number<&Options::scale, 1, kScaleMax, kScaleTakes>},
    {"--volume", "PERCENT", "the speaker's loudness (0 to 100)",
     &set_number<&Options::volume_percent, 0, kVolumeMaxPercent, kVolumeTakes>},
    {"--mute", "", "silence the speaker", &set<&Options::mute, true>},
    {"--quit-at-end", "", "close the window as soon as the game ends",
     &set<&Options::quit_at_end, true>},
    {"--record", "FILE", "write the keys as the game reads them into a new FILE",
     &set_file<&Options::record>},
    {"--watch", "FILE", "play a recording back at its own pace", &set_file<&Options::watch>},
    {"-h", "", "", &set<&Options::help, true>},
}};

const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

std::string make_usage() {
  std::string text = "usage: glimtok [OPTION]...\n";
  text += "Misère Nim for two players at one keyboard, in a window.\n\n";
  for (const OptionSpec& option : kOptions) {
    if (option.description.empty()) continue;
    // Appended piece by piece: GCC 12 sees an overlap that cannot be in "  " + name.
    std::string left(2, ' ');
    left += option.name;
    if (!option.value_name.empty()) {
      left += ' ';
      left += option.value_name;
    }
    left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
    text += left + std::string(option.description) + "\n";
  }
  text +=
      "\nOptions hold for this run only. The settings file, "
      "$XDG_CONFIG_HOME/glimtok/settings\n"
      "(~/.config/glimtok/settings), keeps the window, the sound and the wait at the end.\n";
  return text;
}

}  // namespace

std::optional<int> whole_number_in(std::string_view text, int lowest, int highest) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (number < lowest || number > highest) return std::nullopt;
  return number;
}

std::string_view usage_text() {
  static const std::string text = make_usage();
  return text;
}

std::variant<Options, UsageError> parse_command_line(std::span<const std::string_view> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!arg.starts_with('-') || arg == "-") {
      return UsageError{"unexpected argument \"" + std::string(arg) + "\""};
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionSpec* option = find_option(name);
    if (option == nullptr) return UsageError{"unknown option " + std::string(name)};
    std::string_view value;
    if (option->value_name.empty()) {
      if (equals != std::string_view::npos) {
        return UsageError{std::string(name) + " takes no value"};
      }
    } else if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return UsageError{std::string(name) + " needs a value (" + std::string(option->value_name) +
                        ")"};
    }
    if (Refusal refusal = option->apply(options, value)) {
      return UsageError{std::string(name) + " takes " + *refusal + ", not \"" + std::string(value) +
                        "\""};
    }
  }
  return options;
}

}  // namespace glimtok::sdl
