/*
 * Reads the window program's arguments into Options, driven by one table. A row of kOptions pairs
 * an option's name and help with the function that stores its value, and both the parser and the
 * usage text are made from these rows, so the two stay in step. The storing functions return an
 * empty refusal when the value is taken, or else words for what the option takes.
 */
#include "host/sdl/command_line.h"

#include <array>
#include <charconv>

#include "host/options/option_reader.h"
#include "host/system/utf8_path.h"

namespace glimtok::sdl {
namespace {

using host::ValueRefusal;
using OptionRow = host::OptionRow<Options>;

// An option without a value that sets a member.
template <auto member, auto value>
ValueRefusal set(Options& options, std::string_view) {
  options.*member = value;
  return {};
}

// The last template argument must be a named array with static storage, such as kScaleTakes; a
// string literal cannot be passed there.
template <auto member, int lowest, int highest, const char* takes>
ValueRefusal set_number(Options& options, std::string_view text) {
  options.*member = whole_number_in(text, lowest, highest);
  if (!(options.*member)) return takes;
  return {};
}

template <auto member>
ValueRefusal set_file(Options& options, std::string_view text) {
  if (text.empty()) return "a file name";
  options.*member = host::path_of_utf8(text);
  return {};
}

ValueRefusal set_opponent(Options& options, std::string_view text) {
  // Two layers: the outer is empty for text that cannot be read, the inner for "none", which is a
  // valid answer.
  const auto choice = opponent_or_none(text);
  if (!choice) return kOpponentTakes;
  options.opponent = choice;
  return {};
}

// These words repeat the ranges of the rows below and must change together with kScaleMax and
// kVolumeMaxPercent.
constexpr char kScaleTakes[] = "a whole number from 1 to 16";
constexpr char kVolumeTakes[] = "a whole number from 0 to 100";

// --fullscreen and --window write opposite values to the same member, so whichever is applied last
// holds.
constexpr std::array<OptionRow, 13> kOptions = {{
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
    {"--speak", "", "say aloud what appears on the screen", &set<&Options::speak, true>},
    {"--record", "FILE", "write the keys as the game reads them into a new FILE",
     &set_file<&Options::record>},
    {"--watch", "FILE", "play a recording back at its own pace", &set_file<&Options::watch>},
    {"--opponent", "SEAT:LEVEL", "the computer plays seat one or two, perfect or casual",
     &set_opponent},
    {"-h", "", "", &set<&Options::help, true>},
}};

std::string make_usage() {
  std::string text = "usage: glimtok [OPTION]...\n";
  text += "Misère Nim for two players at one keyboard, in a window.\n\n";
  text += host::option_lines<Options>(kOptions);
  text +=
      "\nThe window opens at 4:3, as large as fits with its frame in the desktop's\n"
      "work area. Options hold for this run only. The settings file,\n"
      "$XDG_CONFIG_HOME/glimtok/settings (~/.config/glimtok/settings), keeps the\n"
      "window, the sound, the wait at the end and the opponent (opponent = two:casual,\n"
      "say).\n"
      "\nKeys the window takes for itself:\n"
      "  F11, Alt+Enter      fullscreen and back\n"
      "  Print Screen        save the screen as a picture (the setting screenshot-key\n"
      "                      names another key)\n"
      "  Ctrl+Pause          Ctrl+Break: stop the game (Ctrl+C in the terminal too)\n"
      "  Scroll Lock         read the whole screen aloud again (as --speak does after\n"
      "                      each key; the setting speak = yes speaks always)\n"
      "\nThe whole story: man glimtok\n";
  return text;
}

}  // namespace

std::optional<int> whole_number_in(std::string_view text, int lowest, int highest) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars takes no leading space or plus sign and stops at the first character that is no
  // digit, so "8x" leaves end short and is refused; a number too large for int sets error.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (number < lowest || number > highest) return std::nullopt;
  return number;
}

std::optional<std::optional<session::OpponentChoice>> opponent_or_none(std::string_view text) {
  if (text == "none") return std::optional<session::OpponentChoice>();
  const auto choice = session::parse_opponent(text);
  // Tested before the return: an empty choice would be wrapped as a present outer value and read
  // as "none".
  if (!choice) return std::nullopt;
  return choice;
}

std::string_view usage_text() {
  // Built at the first call and kept, so the view handed out stays valid after the return.
  static const std::string text = make_usage();
  return text;
}

std::variant<Options, UsageError> parse_command_line(std::span<const std::string_view> args) {
  Options options;
  if (auto refusal = host::read_options<Options>(args, kOptions, options)) {
    return UsageError{std::move(*refusal)};
  }
  return options;
}

}  // namespace glimtok::sdl
