/*
 * Tells options from arguments, splits off attached values, and words the refusals and usage lines
 * for the templates in the header. read_options asks is_option first and handles "--" itself
 * before it calls split_option.
 */
#include "host/options/option_reader.h"

#include <algorithm>

namespace glimtok::host {

namespace {
constexpr std::size_t kDescriptionColumn = 22;
}  // namespace

// A lone "-" and an empty word are arguments; "--" and "-5" count as options.
bool is_option(std::string_view argument) {
  return argument.starts_with('-') && argument != "-";
}

// Only the first "=" splits: "--a=b=c" attaches "b=c". "--a=" attaches an empty value, which is
// not the same as none. Both views point into the argument's own text.
OptionWord split_option(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return {argument, std::nullopt};
  return {argument.substr(0, equals), argument.substr(equals + 1)};
}

std::string unknown_option(std::string_view name) {
  return "unknown option " + std::string(name);
}

std::string unexpected_argument(std::string_view argument) {
  return "unexpected argument \"" + std::string(argument) + "\"";
}

std::string takes_no_value(std::string_view name) {
  return std::string(name) + " takes no value";
}

std::string needs_a_value(std::string_view name, std::string_view value_name) {
  return std::string(name) + " needs a value (" + std::string(value_name) + ")";
}

std::string refused_value(std::string_view name, const std::string& takes, std::string_view value) {
  return std::string(name) + " takes " + takes + ", not \"" + std::string(value) + "\"";
}

std::string option_line(std::string_view name, std::string_view value_name,
                        std::string_view description) {
  // Appended piece by piece: GCC 12 sees an overlap that cannot be in "  " + name.
  std::string left(2, ' ');
  left += name;
  if (!value_name.empty()) {
    left += ' ';
    left += value_name;
  }
  // At least two spaces follow the name: 17 characters are padded to 22, but 25 grow to 27 and
  // push the description right.
  left.resize(std::max(left.size() + 2, kDescriptionColumn), ' ');
  return left + std::string(description) + "\n";
}

}  // namespace glimtok::host
