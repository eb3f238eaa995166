#pragma once
// One reader for the command lines of every program: `--name` for an option
// without a value; `--name VALUE` or `--name=VALUE` for one with a value; `--`
// ends the options; anything else is an argument. Each refusal is one line,
// and a program that refuses its command line ends with kUsageExitCode.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace glimtok::host {

inline constexpr int kUsageExitCode = 2;

// What an option's value should have been, when it is refused: the middle
// of `--name takes ..., not "VALUE"`.
using ValueRefusal = std::optional<std::string>;

template <class Options>
struct OptionRow {
  std::string_view name;
  std::string_view value_name;   // empty for an option without a value
  std::string_view description;  // empty for one the usage does not list (an alias)
  ValueRefusal (*apply)(Options& options, std::string_view value);
};

// An argument that is no option; its refusal is the whole line.
template <class Options>
using ArgumentReader = std::optional<std::string> (*)(Options& options, std::string_view argument);

// The option's name and, once it is known to take one, its value.
struct OptionWord {
  std::string_view name;
  std::optional<std::string_view> attached;  // after "=" in the same argument
};
OptionWord split_option(std::string_view argument);
bool is_option(std::string_view argument);
std::string unknown_option(std::string_view name);
std::string unexpected_argument(std::string_view argument);
std::string takes_no_value(std::string_view name);
std::string needs_a_value(std::string_view name, std::string_view value_name);
std::string refused_value(std::string_view name, const std::string& takes, std::string_view value);

// The usage's lines for the rows, one each: the name and its value from two
// spaces in, the description from column 22.
template <class Options>
std::string option_lines(std::span<const OptionRow<Options>> rows);
std::string option_line(std::string_view name, std::string_view value_name,
                        std::string_view description);

// Reads `args` (those after the program's name) into `options`; the first
// refusal, if any. Without an argument reader, an argument is refused.
template <class Options>
std::optional<std::string> read_options(std::span<const std::string_view> args,
                                        std::span<const OptionRow<Options>> rows, Options& options,
                                        ArgumentReader<Options> read_argument = nullptr) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_ended || !is_option(arg)) {
      if (read_argument == nullptr) return unexpected_argument(arg);
      if (auto refusal = read_argument(options, arg)) return refusal;
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const OptionWord word = split_option(arg);
    const OptionRow<Options>* row = nullptr;
    for (const OptionRow<Options>& candidate : rows) {
      if (candidate.name == word.name) row = &candidate;
    }
    if (row == nullptr) return unknown_option(word.name);
    std::string_view value;
    if (row->value_name.empty()) {
      if (word.attached) return takes_no_value(word.name);
    } else if (word.attached) {
      value = *word.attached;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return needs_a_value(word.name, row->value_name);
    }
    if (ValueRefusal refusal = row->apply(options, value)) {
      return refused_value(word.name, *refusal, value);
    }
  }
  return std::nullopt;
}

template <class Options>
std::string option_lines(std::span<const OptionRow<Options>> rows) {
  std::string text;
  for (const OptionRow<Options>& row : rows) {
    if (!row.description.empty()) text += option_line(row.name, row.value_name, row.description);
  }
  return text;
}

}  // namespace glimtok::host
