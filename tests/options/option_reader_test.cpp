/*
 * Drives read_options and option_lines with a small result struct and three option rows. Each
 * parameterised case hands a list of arguments to read_options, which fills a fresh Read through
 * the row callbacks and the argument callback, and then compares either the fields or the refusal
 * text. Two further tests cover a call without an argument callback and the listing of the
 * described rows.
 */
#include "host/options/option_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace glimtok::host {
namespace {

struct Read {
  bool flag = false;
  std::optional<std::string> name;
  std::vector<std::string> arguments;
};

ValueRefusal set_flag(Read& read, std::string_view) {
  read.flag = true;
  return {};
}

ValueRefusal set_name(Read& read, std::string_view value) {
  // The callback returns just the phrase for what it wants. The reader builds the line around it,
  // so this one comes out as: --name takes a good name, not "bad".
  if (value == "bad") return "a good name";
  read.name = value;
  return {};
}

std::optional<std::string> add_argument(Read& read, std::string_view argument) {
  // Unlike the phrase from set_name, this text reaches the caller whole: the case ending in "many"
  // expects exactly "too many".
  if (argument == "many") return "too many";
  read.arguments.emplace_back(argument);
  return std::nullopt;
}

// The empty description of -f keeps it out of option_lines, which is expected to give two lines
// for these three rows.
constexpr std::array<OptionRow<Read>, 3> kRows = {{
    {"--flag", "", "set the flag", &set_flag},
    {"--name", "NAME", "name it", &set_name},
    {"-f", "", "", &set_flag},
}};

struct ReadCase {
  std::vector<std::string_view> args;
  bool flag;
  std::optional<std::string> name;
  std::vector<std::string> arguments;
  std::optional<std::string> refusal;
};

class OptionReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(OptionReaderTest, ReadsBothSpellingsAndRefusesInOneLine) {
  Read read;
  const auto refusal = read_options<Read>(GetParam().args, kRows, read, &add_argument);
  EXPECT_EQ(refusal, GetParam().refusal);
  // A refused read may leave earlier arguments in place: after "a", "many" the list can already
  // hold "a", so the fields are not compared.
  if (GetParam().refusal) return;
  EXPECT_EQ(read.flag, GetParam().flag);
  EXPECT_EQ(read.name, GetParam().name);
  EXPECT_EQ(read.arguments, GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OptionReaderTest,
    ::testing::Values(
        ReadCase{{}, false, std::nullopt, {}, std::nullopt},
        ReadCase{{"--name", "x"}, false, "x", {}, std::nullopt},
        ReadCase{{"--name=x"}, false, "x", {}, std::nullopt},
        ReadCase{{"--name="}, false, "", {}, std::nullopt},
        ReadCase{{"--name", "--flag"}, false, "--flag", {}, std::nullopt},
        ReadCase{{"--name=a=b"}, false, "a=b", {}, std::nullopt},
        ReadCase{{"-f", "a", "-", "b"}, true, std::nullopt, {"a", "-", "b"}, std::nullopt},
        ReadCase{{"--", "--flag", "-f"}, false, std::nullopt, {"--flag", "-f"}, std::nullopt},
        ReadCase{{"--name"}, false, std::nullopt, {}, "--name needs a value (NAME)"},
        ReadCase{{"--flag=1"}, false, std::nullopt, {}, "--flag takes no value"},
        ReadCase{{"--nam=x"}, false, std::nullopt, {}, "unknown option --nam"},
        ReadCase{{"-x"}, false, std::nullopt, {}, "unknown option -x"},
        ReadCase{{"--name=bad"}, false, std::nullopt, {}, "--name takes a good name, not \"bad\""},
        ReadCase{{"a", "many"}, false, std::nullopt, {}, "too many"}));

TEST(OptionReaderTest, RefusesAnArgumentWhereNoneIsRead) {
  Read read;
  const std::vector<std::string_view> args = {"--flag", "keys"};
  EXPECT_EQ(read_options<Read>(args, kRows, read), "unexpected argument \"keys\"");
}

TEST(OptionReaderTest, ListsTheRowsWithADescriptionAtColumn22) {
  EXPECT_EQ(option_lines<Read>(kRows),
            "  --flag              set the flag\n"
            "  --name NAME         name it\n");
}

}  // namespace
}  // namespace glimtok::host
