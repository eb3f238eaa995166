// The game started in a terminal, and with no display to open a window on.
#include "window_fixture.h"

namespace glimtok::sdl {
namespace {

// The game started in a terminal of its own (a pseudo-terminal whose driver
// echoes Ctrl+C as "^C" and sends SIGINT), and all that the terminal showed.
class GameInATerminal : public GameWindow {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
    GameWindow::TearDown();
  }

  void start_in_terminal() {
    std::vector<std::string> variables;
    const Environment environment = display_->environment();
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      if (!environment.contains(text.substr(0, text.find('=')))) variables.push_back(text);
    }
    for (const auto& [name, value] : environment) {
      if (value) variables.push_back(name + "=" + *value);
    }
    variables.push_back("XDG_CONFIG_HOME=" + (folder_.path() / "config").string());
    std::vector<char*> variable_pointers;
    for (std::string& variable : variables) variable_pointers.push_back(variable.data());
    variable_pointers.push_back(nullptr);
    std::string program = kGlimtok;
    std::string quit_at_end = kQuitAtEnd[0];
    char* argv[] = {program.data(), quit_at_end.data(), nullptr};
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::execve(argv[0], argv, variable_pointers.data());
      ::_exit(127);
    }
    ASSERT_NO_FATAL_FAILURE(find_window());
  }

  // Everything the terminal showed until the game ended, and its exit status.
  std::pair<std::string, int> shown_until_the_end() {
    std::string shown;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pollfd readable{terminal_, POLLIN, 0};
    while (std::chrono::steady_clock::now() < give_up && ::poll(&readable, 1, 100) >= 0) {
      if ((readable.revents & (POLLIN | POLLHUP)) == 0) continue;
      std::array<char, 256> buffer{};
      const ssize_t got = ::read(terminal_, buffer.data(), buffer.size());
      if (got <= 0) break;  // EIO: the game, the terminal's last user, has gone
      shown.append(buffer.data(), static_cast<std::size_t>(got));
    }
    int status = 0;
    while (std::chrono::steady_clock::now() < give_up && pid_ > 0) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
      } else {
        std::this_thread::sleep_for(milliseconds(10));
      }
    }
    if (pid_ > 0) return {shown, -1};
    return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  pid_t pid_ = -1;
  int terminal_ = -1;
};

TEST_F(GameInATerminal, CtrlCTypedThereShowsCaretCOnce) {
  ASSERT_NO_FATAL_FAILURE(start_in_terminal());
  expect_shows(screen_after(""), "the title menu");
  ASSERT_EQ(::write(terminal_, "\x03", 1), 1);
  const auto [shown, code] = shown_until_the_end();
  EXPECT_EQ(code, 255);
  // The terminal's echo, then our line end through its output processing.
  EXPECT_EQ(shown, "^C\r\n");
}

struct NoDisplayCase {
  std::string name;
  Environment environment;
  std::string reason;  // how the line on standard error ends
};

void PrintTo(const NoDisplayCase& no_display, std::ostream* out) {
  *out << no_display.name;
}

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, SaysWhyInOneLineAndTheProgramFailsAsWithoutGraphics) {
  const NoDisplayCase& no_display = GetParam();
  Environment environment = {{"DISPLAY", std::nullopt},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt},
                             {"XDG_CONFIG_HOME", std::nullopt},
                             {"HOME", "/nonexistent"}};
  for (const auto& [name, value] : no_display.environment) environment[name] = value;
  const auto started = std::chrono::steady_clock::now();
  ChildProcess game({{kGlimtok}, environment});
  const std::optional<Exit> exit = game.wait(milliseconds(5000));
  // No window, so no last screen to wait on.
  if (exit) {
    EXPECT_LT(exit->when - started, milliseconds(1000));
  }
  const std::string output = game.standard_output();
  const std::string error = game.standard_error();

  replay::ReplayOptions options;
  options.no_graphics = true;
  const replay::ReplayResult without_graphics = RunScript("", options);
  ASSERT_TRUE(exit) << "still running";
  EXPECT_EQ(exit->code, without_graphics.exit_code);
  EXPECT_EQ(output, without_graphics.standard_output);
  const std::string why = "glimtok: the window cannot be opened: ";
  const std::size_t first_line_end = error.find('\n');
  ASSERT_NE(first_line_end, std::string::npos);
  const std::string first_line = error.substr(0, first_line_end);
  EXPECT_TRUE(first_line.starts_with(why)) << first_line;
  // Why, what to do, and that the program's own report follows.
  EXPECT_TRUE(first_line.ends_with(no_display.reason +
                                   "; start the game in a desktop session. The game's own "
                                   "report follows:"))
      << first_line;
  EXPECT_EQ(error.substr(first_line_end + 1), without_graphics.standard_error);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, NoDisplay,
    ::testing::Values(
        NoDisplayCase{"NoDisplayVariable", {}, "(DISPLAY and WAYLAND_DISPLAY are not set)"},
        // Display 65535 is beyond any that Xvfb -displayfd hands out.
        NoDisplayCase{"NoServer", {{"DISPLAY", ":65535"}}, "(DISPLAY=:65535)"},
        // An empty driver variable is an unset one, never SDL's window-less fallback.
        NoDisplayCase{"EmptyDriverAndNoServer",
                      {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ":65535"}},
                      "(DISPLAY=:65535)"},
        NoDisplayCase{"WaylandWithoutARuntimeFolder",
                      {{"SDL_VIDEODRIVER", "wayland"},
                       {"WAYLAND_DISPLAY", "wayland-0"},
                       {"XDG_RUNTIME_DIR", std::nullopt}},
                      "(XDG_RUNTIME_DIR is not set)"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace glimtok::sdl
