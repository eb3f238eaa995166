// What the game puts in its environment while SDL starts, to start sooner:
// the table of compose sequences it offers the input method, and the session
// bus it keeps from being launched; and that it is all gone afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "host/sdl/compose_table.h"
#include "host/sdl/session_bus.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace glimtok::sdl {
namespace {

// Builds the objects that change the environment for SDL's start and compares the process
// environment while they live and after they are gone. Scope carries the order: an
// EnvironmentVariable first puts the variable in a known state, and the object under test lives
// inside that scope, so it lets go before the earlier value comes back. Checks read through
// variable(), which copies the text, so a later setenv cannot change a result, and which tells an
// unset variable (nullopt) from an empty one. The compose table's text is also checked alone, line
// by line.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Sets or unsets a variable for one test, and puts it back as it was.
class EnvironmentVariable {
 public:
  // The old value is saved in the initialiser list, before the body overwrites it. Only the name's
  // pointer is kept, so the name must outlive the object; the tests pass literals.
  EnvironmentVariable(const char* name, std::optional<std::string> value)
      : name_(name), saved_(variable(name)) {
    set(value);
  }
  ~EnvironmentVariable() { set(saved_); }

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> saved_;
};

// Home lies inside the scratch folder, so a real ~/.XCompose has no say in the results.
class StartEnvironment : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(home()); }
  std::filesystem::path home() const { return folder_.path() / "home"; }

  glimtok::testing::ScratchFolder folder_{"glimtok-start"};
};

TEST_F(StartEnvironment, OffersTheAsciiComposeTableWhileSdlStartsAndTakesItBackAfter) {
  const EnvironmentVariable unset("XCOMPOSEFILE", std::nullopt);
  {
    const AsciiComposeTable table(home().c_str());
    EXPECT_TRUE(table.offered());
    const auto path = variable("XCOMPOSEFILE");
    ASSERT_TRUE(path);
    EXPECT_EQ(glimtok::testing::ReadFile(*path), kAsciiComposeTable)
        << "what the input method reads there";
  }
  EXPECT_EQ(variable("XCOMPOSEFILE"), std::nullopt) << "left for the processes the game starts";
}

TEST_F(StartEnvironment, LeavesATableTheUserChoseToBeRead) {
  {
    const EnvironmentVariable chosen("XCOMPOSEFILE", "/home/someone/my-compose");
    const AsciiComposeTable table(home().c_str());
    EXPECT_FALSE(table.offered());
    EXPECT_EQ(variable("XCOMPOSEFILE"), "/home/someone/my-compose");
  }
  const EnvironmentVariable unset("XCOMPOSEFILE", std::nullopt);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // table looks for it.
  std::ofstream(home() / ".XCompose") << "include \"%L\"\n";
  const AsciiComposeTable table(home().c_str());
  EXPECT_FALSE(table.offered()) << "~/.XCompose is the user's own table";
  EXPECT_EQ(variable("XCOMPOSEFILE"), std::nullopt);
}

TEST(AsciiComposeTable, GivesOnlyAsciiCharactersFromDeadKeysAndTheComposeKey) {
  // A line is a comment, or keys and the one printable ASCII character they give.
  const std::regex sequence(R"re((<\w+> )+: "(\\["\\]|[ -~])")re");
  std::istringstream lines{std::string(kAsciiComposeTable)};
  int sequences = 0;
  bool dead_circumflex_space = false;
  for (std::string line; std::getline(lines, line);) {
    // A blank line is not skipped: it goes on to the match, which needs at least one key, and
    // fails there.
    if (line.starts_with('#')) continue;
    EXPECT_TRUE(std::regex_match(line, sequence)) << line;
    ++sequences;
    if (line == R"(<dead_circumflex> <space> : "^")") dead_circumflex_space = true;
  }
  // The exact count also catches an empty table, which would pass the loop without one check. It
  // changes with the table.
  EXPECT_EQ(sequences, 38);
  EXPECT_TRUE(dead_circumflex_space) << "a dead key then space gives its own character";
}

struct BusCase {
  const char* name;
  std::optional<std::string> address;
  bool socket_in_runtime_folder;
  bool held;
};

class SessionBus : public StartEnvironment, public ::testing::WithParamInterface<BusCase> {};

TEST_P(SessionBus, IsKeptFromBeingLaunchedOnlyWhereThereIsNone) {
  const BusCase& bus = GetParam();
  const std::filesystem::path runtime = folder_.path() / "runtime";
  std::filesystem::create_directories(runtime);
  // A plain file named "bus" is enough here: the case built on it expects no hold.
  if (bus.socket_in_runtime_folder) std::ofstream(runtime / "bus") << "";
  const EnvironmentVariable address("DBUS_SESSION_BUS_ADDRESS", bus.address);
  {
    const NoBusLaunched no_bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"), runtime.c_str());
    EXPECT_EQ(no_bus.holding(), bus.held);
    EXPECT_EQ(variable("DBUS_SESSION_BUS_ADDRESS"),
              bus.held ? std::optional<std::string>("disabled:") : bus.address);
  }
  // For EmptyAddress this asks for a variable that is set and empty again; an unset one would
  // compare unequal.
  EXPECT_EQ(variable("DBUS_SESSION_BUS_ADDRESS"), bus.address) << "as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionBus,
    ::testing::Values(BusCase{"NoneAnywhere", std::nullopt, false, true},
                      BusCase{"EmptyAddress", "", false, true},
                      BusCase{"AnAddress", "unix:path=/run/user/1000/bus", false, false},
                      BusCase{"ASocketInTheRuntimeFolder", std::nullopt, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glimtok::sdl
