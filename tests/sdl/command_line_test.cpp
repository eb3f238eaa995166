// The window host's command line: each option, each refused value.

#include "host/sdl/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/sdl/settings.h"

namespace glimtok::sdl {
namespace {

// Runs the window host's parser on lists of arguments and checks which of its two results comes
// back: the options taken, or a usage error with its exact message. Tables of accepted and refused
// command lines feed parameterised tests, one row per test, and plain tests follow the parsed
// options on into the settings of a run. The usage text is checked as well, for its options, its
// key help and the width of its lines. No state is shared between the tests, so they may run in
// any order.
std::variant<Options, UsageError> parse(const std::vector<std::string_view>& args) {
  return parse_command_line(args);
}

// The name also becomes the last part of the test's name, so it has to be unique in the table and
// hold only letters, digits and underscores. The arguments are views, which is fine for string
// literals, but a temporary string would be gone before the test runs.
struct AcceptedCase {
  std::string name;
  std::vector<std::string_view> args;
  Options options;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a row would be printed as raw bytes.
void PrintTo(const AcceptedCase& accepted, std::ostream* out) {
  *out << accepted.name;
}

// Starts from default options, so a row states only what its arguments change. The parameter is a
// plain function pointer, which a lambda converts to only as long as it captures nothing.
Options given(void (*set)(Options&)) {
  Options options;
  set(options);
  return options;
}

class AcceptedOptions : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedOptions, AreTakenAsTheyAreMeant) {
  const auto parsed = parse(GetParam().args);
  // The streamed message is evaluated only when the assertion fails. On success the variant holds
  // no UsageError, and std::get would throw.
  ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
  EXPECT_TRUE(std::get<Options>(parsed) == GetParam().options);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedOptions,
    ::testing::Values(
        AcceptedCase{"Nothing", {}, {}},
        AcceptedCase{"Help", {"--help"}, given([](Options& o) { o.help = true; })},
        AcceptedCase{"ShortHelp", {"-h"}, given([](Options& o) { o.help = true; })},
        AcceptedCase{"Version", {"--version"}, given([](Options& o) { o.version = true; })},
        AcceptedCase{
            "Fullscreen", {"--fullscreen"}, given([](Options& o) { o.fullscreen = true; })},
        AcceptedCase{"WindowAfterFullscreen", {"--fullscreen", "--window"}, given([](Options& o) {
                       // Of the two opposite switches the later one wins, so the order of the
                       // arguments matters here.
                       o.fullscreen = false;
                     })},
        AcceptedCase{"FullscreenAfterWindow", {"--window", "--fullscreen"}, given([](Options& o) {
                       o.fullscreen = true;
                     })},
        AcceptedCase{"ScaleOne", {"--scale", "1"}, given([](Options& o) { o.scale = 1; })},
        AcceptedCase{"ScaleWithEquals", {"--scale=3"}, given([](Options& o) { o.scale = 3; })},
        AcceptedCase{"ScaleSixteen", {"--scale", "16"}, given([](Options& o) { o.scale = 16; })},
        AcceptedCase{"Mute", {"--mute"}, given([](Options& o) { o.mute = true; })},
        AcceptedCase{
            "VolumeZero", {"--volume", "0"}, given([](Options& o) { o.volume_percent = 0; })},
        AcceptedCase{
            "VolumeWithEquals", {"--volume=35"}, given([](Options& o) { o.volume_percent = 35; })},
        AcceptedCase{
            "QuitAtEnd", {"--quit-at-end"}, given([](Options& o) { o.quit_at_end = true; })},
        AcceptedCase{"Speak", {"--speak"}, given([](Options& o) { o.speak = true; })},
        AcceptedCase{
            "Record", {"--record", "keys.txt"}, given([](Options& o) { o.record = "keys.txt"; })},
        AcceptedCase{"RecordNamedLikeAnOption", {"--record", "--mute"}, given([](Options& o) {
                       // The argument after --record is its value even when it looks like an
                       // option: the file is named --mute, and the mute option stays at its
                       // default.
                       o.record = "--mute";
                     })},
        AcceptedCase{"Watch", {"--watch=old session"}, given([](Options& o) {
                       // Everything after the equals sign belongs to the value, the blank
                       // included.
                       o.watch = "old session";
                     })},
        AcceptedCase{"Several",
                     {"--mute", "--volume", "20", "--scale", "2", "--fullscreen"},
                     given([](Options& o) {
                       o.mute = true;
                       o.volume_percent = 20;
                       o.scale = 2;
                       o.fullscreen = true;
                     })}),
    [](const auto& info) { return info.param.name; });

// The table's rows run as Table/AcceptedOptions, so a test filter of AcceptedOptions.* picks only
// the plain tests such as this one.
TEST(AcceptedOptions, MakeTheSettingsOfTheRun) {
  const auto parsed =
      parse({"--fullscreen", "--scale", "2", "--mute", "--volume", "30", "--quit-at-end"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  // Starts from default settings, so the differences checked below come from the command line.
  const Settings settings = with_options({}, std::get<Options>(parsed));
  EXPECT_TRUE(settings.fullscreen);
  // Each step of scale is worth 320 by 240, so scale 2 gives 640 by 480. The extra parentheses
  // keep the macro from splitting its arguments at the comma in the braces.
  EXPECT_EQ(settings.window_size, (WindowSize{640, 480}));
  EXPECT_TRUE(settings.mute);
  EXPECT_EQ(settings.volume_percent, 30);
  EXPECT_TRUE(settings.quit_at_end);
}

TEST(AcceptedOptions, LeaveTheKeptSettingsThatTheyDoNotName) {
  Settings kept;
  kept.fullscreen = true;
  // Not a whole multiple of 320 by 240 (1000 / 320 is 3.125), so a size worked out anew from a
  // scale could not pass for the kept one.
  kept.window_size = WindowSize{1000, 750};
  kept.volume_percent = 60;
  kept.mute = true;
  kept.quit_at_end = true;
  const auto parsed = parse({"--window", "--volume", "10"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  // Copied from the kept settings, so everything but the two fields changed below has to come
  // through untouched.
  Settings expected = kept;
  expected.fullscreen = false;
  expected.volume_percent = 10;
  EXPECT_EQ(with_options(kept, std::get<Options>(parsed)), expected);
}

struct RefusedCase {
  std::string name;
  std::vector<std::string_view> args;
  std::string message;
};

void PrintTo(const RefusedCase& refused, std::ostream* out) {
  *out << refused.name;
}

class RefusedOptions : public ::testing::TestWithParam<RefusedCase> {};

// The whole message is compared, so a change in the parser's wording, quotes or ranges has to be
// made in the table too.
TEST_P(RefusedOptions, AreNamedInOneLine) {
  const auto parsed = parse(GetParam().args);
  ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
  EXPECT_EQ(std::get<UsageError>(parsed).message, GetParam().message);
}

// A missing value and an empty one are told apart: --scale alone needs a value, while --scale= is
// refused for the value "". A number with a leading minus is still read as the value, so --volume
// -1 fails on its range and not as an unknown option. The last row shows that good options before
// a bad one do not save the command line.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedOptions,
    ::testing::Values(
        RefusedCase{"Unknown", {"--frobnicate"}, "unknown option --frobnicate"},
        RefusedCase{"UnknownWithValue", {"--colour=red"}, "unknown option --colour"},
        RefusedCase{"SingleDash", {"-x"}, "unknown option -x"},
        RefusedCase{"Argument", {"keys"}, "unexpected argument \"keys\""},
        RefusedCase{"Dash", {"-"}, "unexpected argument \"-\""},
        RefusedCase{"FlagWithValue", {"--mute=yes"}, "--mute takes no value"},
        RefusedCase{"ScaleMissing", {"--scale"}, "--scale needs a value (N)"},
        RefusedCase{
            "ScaleZero", {"--scale", "0"}, "--scale takes a whole number from 1 to 16, not \"0\""},
        RefusedCase{"ScaleSeventeen",
                    {"--scale", "17"},
                    "--scale takes a whole number from 1 to 16, not \"17\""},
        RefusedCase{"ScaleNegative",
                    {"--scale=-2"},
                    "--scale takes a whole number from 1 to 16, not \"-2\""},
        RefusedCase{"ScaleFraction",
                    {"--scale", "1.5"},
                    "--scale takes a whole number from 1 to 16, not \"1.5\""},
        RefusedCase{
            "ScaleEmpty", {"--scale="}, "--scale takes a whole number from 1 to 16, not \"\""},
        RefusedCase{"ScaleHuge",
                    {"--scale", "99999999999"},
                    "--scale takes a whole number from 1 to 16, not \"99999999999\""},
        RefusedCase{"VolumeMissing", {"--volume"}, "--volume needs a value (PERCENT)"},
        RefusedCase{"VolumeTooLoud",
                    {"--volume", "101"},
                    "--volume takes a whole number from 0 to 100, not \"101\""},
        RefusedCase{"VolumeNegative",
                    {"--volume", "-1"},
                    "--volume takes a whole number from 0 to 100, not \"-1\""},
        RefusedCase{"VolumePercentSign",
                    {"--volume", "50%"},
                    "--volume takes a whole number from 0 to 100, not \"50%\""},
        RefusedCase{"VolumeSpaced",
                    {"--volume", " 50"},
                    "--volume takes a whole number from 0 to 100, not \" 50\""},
        RefusedCase{"RecordMissing", {"--record"}, "--record needs a value (FILE)"},
        RefusedCase{"RecordEmpty", {"--record="}, "--record takes a file name, not \"\""},
        RefusedCase{"WatchMissing", {"--watch"}, "--watch needs a value (FILE)"},
        RefusedCase{"WatchEmpty", {"--watch", ""}, "--watch takes a file name, not \"\""},
        RefusedCase{"BadAfterGood",
                    {"--mute", "--scale", "x"},
                    "--scale takes a whole number from 1 to 16, not \"x\""}),
    [](const auto& info) { return info.param.name; });

TEST(Usage, NamesEveryOption) {
  for (const char* option :
       {"--help", "--version", "--fullscreen", "--window", "--scale N", "--volume PERCENT",
        "--mute", "--quit-at-end", "--speak", "--record FILE", "--watch FILE"}) {
    // The two blanks in front and the one behind make the match cover the whole entry, so a longer
    // option that merely begins the same way does not count.
    EXPECT_NE(usage_text().find(std::string("  ") + option + " "), std::string_view::npos)
        << option;
  }
  EXPECT_TRUE(usage_text().starts_with("usage: glimtok ")) << usage_text();
  // The keys that the window takes, and where the rest is told.
  for (const char* line : {"\n  F11, Alt+Enter      fullscreen and back\n",
                           "\n  Print Screen        save the screen as a picture",
                           "\n  Ctrl+Pause          Ctrl+Break: stop the game",
                           "\n  Scroll Lock         read the whole screen aloud again",
                           "\nThe whole story: man glimtok\n"}) {
    // The leading newline ties each text to the start of a line, so a mention in the middle of a
    // sentence would not satisfy it.
    EXPECT_NE(usage_text().find(line), std::string_view::npos) << line;
  }
  // Every line fits a terminal of 80 columns.
  std::size_t start = 0;
  // Each pass measures the text from start up to the next newline. The step moves start before it
  // searches again: a newline at 10 puts start at 11, and without that the same newline would be
  // found for ever.
  for (std::size_t end = usage_text().find('\n'); end != std::string_view::npos;
       start = end + 1, end = usage_text().find('\n', start)) {
    const std::string_view line = usage_text().substr(start, end - start);
    std::size_t columns = 0;
    // Counts characters and not bytes, by skipping UTF-8 continuation bytes, whose top two bits
    // are 10. An é is C3 A9: C3 counts, A9 does not, so it takes one column.
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 80u) << line;
  }
}

TEST(Opponent, IsASeatAndALevelOrNoneAndAnythingElseIsRefused) {
  using session::Level;
  using session::OpponentChoice;
  using session::Seat;
  const struct {
    std::vector<std::string_view> args;
    // Two levels of optional: the outer one tells whether the option was given, the inner one
    // whether there is an opponent. "none" is therefore a filled outer optional around an empty
    // inner one, while a bare std::nullopt empties the outer one.
    std::optional<std::optional<OpponentChoice>> opponent;
    std::string refusal;
  } cases[] = {
      {{"--opponent", "two:perfect"}, OpponentChoice{Seat::Two, Level::Perfect}, ""},
      {{"--opponent=one:casual"}, OpponentChoice{Seat::One, Level::Casual}, ""},
      {{"--opponent", "none"}, std::optional<OpponentChoice>(), ""},
      {{"--opponent", "two:casual", "--opponent", "one:perfect"},
       OpponentChoice{Seat::One, Level::Perfect},
       ""},
      {{"--opponent", "three:perfect"},
       std::nullopt,
       "--opponent takes none or SEAT:LEVEL (one or two, perfect or casual), not "
       "\"three:perfect\""},
      {{"--opponent", "two"},
       std::nullopt,
       "--opponent takes none or SEAT:LEVEL (one or two, perfect or casual), not \"two\""},
      {{"--opponent="},
       std::nullopt,
       "--opponent takes none or SEAT:LEVEL (one or two, perfect or casual), not \"\""},
      {{"--opponent"}, std::nullopt, "--opponent needs a value (SEAT:LEVEL)"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.args);
    // An empty refusal marks a row that must be accepted. In the refused rows the opponent is not
    // looked at.
    if (c.refusal.empty()) {
      ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
      EXPECT_EQ(std::get<Options>(parsed).opponent, c.opponent) << c.args[0];
    } else {
      ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.args[0];
      EXPECT_EQ(std::get<UsageError>(parsed).message, c.refusal);
    }
  }
  EXPECT_NE(usage_text().find("  --opponent SEAT:LEVEL "), std::string_view::npos);
}

TEST(Opponent, GivenOnTheCommandLineOverridesTheSetting) {
  Settings kept;
  kept.opponent = session::OpponentChoice{session::Seat::Two, session::Level::Casual};
  Options options;
  // With the option not given, the kept opponent stays.
  EXPECT_EQ(with_options(kept, options).opponent, kept.opponent);
  // Has to be an empty inner optional: assigning std::nullopt would empty the outer one, which
  // means not given, and the kept opponent would stay.
  options.opponent = std::optional<session::OpponentChoice>();
  EXPECT_EQ(with_options(kept, options).opponent, std::nullopt);
  options.opponent = session::OpponentChoice{session::Seat::One, session::Level::Perfect};
  // Begins with default settings, to show that an opponent can also be set where none was kept.
  // The dereference strips only the outer level.
  EXPECT_EQ(with_options({}, options).opponent, *options.opponent);
}

}  // namespace
}  // namespace glimtok::sdl
