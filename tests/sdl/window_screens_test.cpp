// The game window: its name and icon, its screens, its size and its keys.
#include "window_fixture.h"

namespace glimtok::sdl {
namespace {

// What a dock or a task switcher reads from a window: its class and its icon.
struct WindowIdentity {
  std::string instance;
  std::string window_class;
  std::vector<unsigned long> icon;  // _NET_WM_ICON: width, height, then ARGB pixels
};

WindowIdentity identity_of(const std::string& display_name, const std::string& window) {
  WindowIdentity identity;
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return identity;
  const auto id = static_cast<::Window>(std::stoul(window));
  XClassHint hint{};
  if (XGetClassHint(display, id, &hint) != 0) {
    identity.instance = hint.res_name;
    identity.window_class = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, id, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 16,
                         False, AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
      data != nullptr) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    identity.icon.assign(values, values + count);
    XFree(data);
  }
  XCloseDisplay(display);
  return identity;
}

TEST_F(GameWindow, IsNamedAsItsDesktopEntryAndShowsTheBoardIcon) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  const WindowIdentity identity = identity_of(display_->name(), window_);
  EXPECT_EQ(identity.instance, "glimtok");
  EXPECT_EQ(identity.window_class, "glimtok");
  const machine::Picture icon = host::board_icon(48);
  ASSERT_EQ(identity.icon.size(), 2 + icon.rgb.size());
  EXPECT_EQ(identity.icon[0], 48u);
  EXPECT_EQ(identity.icon[1], 48u);
  for (std::size_t i = 0; i < icon.rgb.size(); ++i) {
    ASSERT_EQ(identity.icon[2 + i] & 0xFFFFFFFF, 0xFF000000 | icon.rgb[i]) << "pixel " << i;
  }
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
}

TEST_F(GameWindow, ShowsTheTitleAndThePoemAsTheReplayDoesAndXSaysFarewell) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  const auto title = grab();
  ASSERT_TRUE(title);
  // Three times 320x240 is the largest multiple within three quarters of 1280x1024.
  EXPECT_EQ(title->width, 960);
  EXPECT_EQ(title->height, 720);

  press("2");
  press("p");
  expect_shows(screen_after("2p"), "the poem");
  press("x");
  expect_shows(screen_after("2px"), "the title menu after the poem");

  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("2pxx"));
  EXPECT_EQ(error(), "");
}

struct PlacementCase {
  std::string name;
  std::vector<std::string> args;
  int width;
  int height;
};

void PrintTo(const PlacementCase& placement, std::ostream* out) {
  *out << placement.name;
}

class WindowOptions : public GameWindow, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(WindowOptions, SizeTheWindowAndShowTheTitleInIt) {
  const PlacementCase& placement = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, placement.args));
  expect_shows(screen_after(""), "the title menu");
  const auto title = grab();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->width, placement.width);
  EXPECT_EQ(title->height, placement.height);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowOptions,
    ::testing::Values(PlacementCase{"ScaleTwo", {"--scale=2"}, 640, 480},
                      PlacementCase{"ScaleFour", {"--scale", "4"}, 1280, 960},
                      // No larger than the test's 1280x1024 screen, and 4:3 there.
                      PlacementCase{"ScaleSixteen", {"--scale", "16"}, 1280, 960},
                      PlacementCase{
                          "WindowAfterFullscreen", {"--fullscreen", "--window"}, 960, 720}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameWindow, KeepsFourByThreeWhenResized) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  expect_shows(screen_after(""), "the title menu");
  for (const auto& [width, height] : {std::pair{1000, 500}, std::pair{700, 860}}) {
    x_tool({"xdotool", "windowsize", "--sync", window_, std::to_string(width),
            std::to_string(height)});
    expect_shows(screen_after(""),
                 "the title menu at " + std::to_string(width) + "x" + std::to_string(height));
  }
}

// The text cursor as the window blinks it.
class CursorWindow : public GameWindow {
 protected:
  // Waits until the window has shown the screen with the cursor hidden and with
  // it shown in its cell, nothing else wrong at either; the grabs are spaced
  // unevenly, so that they cannot all meet one phase of the blink.
  void expect_blinks(const machine::VideoMemory& screen, const std::string& what) {
    const machine::Picture looks[] = {machine::render_picture(screen, false),
                                      machine::render_picture(screen, true)};
    bool seen[] = {false, false};
    int last_wrong[] = {-1, -1};
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; !(seen[0] && seen[1]) && std::chrono::steady_clock::now() < give_up; ++i) {
      if (auto image = grab()) {
        for (int phase = 0; phase < 2; ++phase) {
          last_wrong[phase] = wrong_pixels(*image, looks[phase]);
          seen[phase] = seen[phase] || last_wrong[phase] == 0;
        }
      }
      std::this_thread::sleep_for(milliseconds(20 + 41 * (i % 4)));
    }
    EXPECT_TRUE(seen[0]) << what << ": never with the cursor hidden, " << last_wrong[0]
                         << " pixels wrong at the last grab";
    EXPECT_TRUE(seen[1]) << what << ": never with the cursor shown, " << last_wrong[1]
                         << " pixels wrong at the last grab";
  }
};

TEST_F(CursorWindow, BlinksInItsCellAndLeavesNothingBehindAtUnevenScales) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  const machine::VideoMemory title = screen_after("");
  expect_blinks(title, "the title menu at 960x720");
  // Sizes where a source row or column covers an uneven number of window pixels;
  // moved first, so that all of the window stays on the screen.
  x_tool({"xdotool", "windowmove", "--sync", window_, "0", "0"});
  for (const auto& [width, height] : {std::pair{1001, 751}, std::pair{1280, 1024}}) {
    x_tool({"xdotool", "windowsize", "--sync", window_, std::to_string(width),
            std::to_string(height)});
    expect_blinks(title,
                  "the title menu at " + std::to_string(width) + "x" + std::to_string(height));
  }
  press("x");
  expect_blinks(RunScript("x").final_screen.video,
                "the farewell, its cursor moved while the text was written");
}

TEST_F(GameWindow, WaitsAtTheTitleMenuWithoutUsingTheCpu) {
  // No audio device, so that no audio thread runs (SDL's dummy driver's would wake all
  // the time); the program's own thread is the one that must sleep.
  ASSERT_NO_FATAL_FAILURE(start_game({{"SDL_AUDIODRIVER", "no-such-driver"}}));
  expect_shows(screen_after(""), "the title menu");
  // Focus and the first presents have been answered by now.
  std::this_thread::sleep_for(milliseconds(500));
  const pid_t main_thread = game_->pid();
  const ThreadCpu before = thread_cpu(game_->pid(), main_thread);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const ThreadCpu after = thread_cpu(game_->pid(), main_thread);
  ASSERT_FALSE(game_->wait(milliseconds(0))) << "ended while it should wait for a key";
  EXPECT_EQ(after.ticks - before.ticks, 0) << "clock ticks in 3 s";
  if (before.ns && after.ns) {
    EXPECT_EQ(*after.ns - *before.ns, 0) << "ns on a CPU in 3 s";
  }

  // It was waiting for a key all along: x still says farewell.
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
  EXPECT_EQ(error(), "");
}

// A key as a person types it: its release comes well after its press, after
// the click that it made. Its release wakes the wait once; it must not set the
// wait going round (as SDL's wake-up of its own wait, answered by one more
// event, once made it do for as long as the display answered quickly).
TEST_F(GameWindow, WakesForAHeldKeyNoMoreThanForItsPressAndRelease) {
  ASSERT_NO_FATAL_FAILURE(start_game({{"SDL_AUDIODRIVER", "no-such-driver"}}));
  expect_shows(screen_after(""), "the title menu");
  press("3");
  std::string typed = "3";
  expect_shows(screen_after(typed), "practice");
  const pid_t main_thread = game_->pid();
  // The bottom row shaded and the board cleared, by turns: each key draws and clicks.
  // The wait went round after some keys only, so there are many.
  for (int key = 0; key < 16; ++key) {
    const std::string letter = key % 2 == 0 ? "i" : "q";
    std::this_thread::sleep_for(milliseconds(200));
    const ThreadCpu before = thread_cpu(game_->pid(), main_thread);
    x_tool({"xdotool", "keydown", letter, "sleep", "0.06", "keyup", letter});
    std::this_thread::sleep_for(milliseconds(300));
    const ThreadCpu after = thread_cpu(game_->pid(), main_thread);
    typed += letter;
    // Its press, its release, the click's wait and SDL's wake-ups for them: a handful.
    EXPECT_LE(after.wakeups - before.wakeups, 15)
        << "wake-ups for key " << key + 1 << ", " << letter << ", held 60 ms";
    expect_shows(screen_after(typed), "after key " + std::to_string(key + 1));
  }
  press("x");
  expect_shows(screen_after(typed + "x"), "the title");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of(typed + "xx"));
}

// Puts the keysyms on keys that have none, as a keyboard layout with them
// does, before the game starts: xdotool would otherwise map each on the fly,
// key by key, racing the game's reading of the changed map.
void bind_spare_keys(const std::string& display_name, const std::vector<KeySym>& keysyms) {
  Display* display = XOpenDisplay(display_name.c_str());
  ASSERT_NE(display, nullptr);
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  int per_key = 0;
  KeySym* map = XGetKeyboardMapping(display, first, last - first + 1, &per_key);
  std::size_t next = 0;
  for (int code = first; code <= last && next < keysyms.size(); ++code) {
    const KeySym* syms = map + (code - first) * per_key;
    if (std::all_of(syms, syms + per_key, [](KeySym sym) { return sym == NoSymbol; })) {
      KeySym bound = keysyms[next++];
      XChangeKeyboardMapping(display, code, 1, &bound, 1);
    }
  }
  XFree(map);
  XSync(display, False);
  XCloseDisplay(display);
  ASSERT_EQ(next, keysyms.size()) << "not enough keys without a symbol";
}

TEST_F(GameWindow, ComposesTheAsciiCharactersOfDeadKeysAndTheComposeKeyAndNoOthers) {
  const std::filesystem::path file = folder_.path() / "composed.keys";
  ASSERT_NO_FATAL_FAILURE(bind_spare_keys(
      display_->name(), {XK_dead_circumflex, XK_dead_tilde, XK_dead_acute, XK_Multi_key}));
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--quit-at-end", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  // At the title menu every key is read, and ignored unless it is one of the menu's.
  x_tool({"xdotool", "key", "dead_circumflex", "space", "dead_tilde", "dead_tilde", "Multi_key",
          "A", "T", "dead_circumflex", "e", "Multi_key", "plus", "plus", "dead_acute", "space"});
  press("x");
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  // The circumflex on e is no ASCII character, so the program never sees it.
  EXPECT_EQ(recording_in(file).keys, keys_of("^~@#'x"));
}

// The words that the replay's screen said at the start of its last delay.
std::vector<std::string> said_in_last_delay(std::string_view script) {
  const replay::ReplayResult result = RunScript(script);
  std::vector<std::string> words;
  for (auto it = result.snapshots.rbegin(); it != result.snapshots.rend(); ++it) {
    if (it->kind != replay::SnapshotKind::Delay) continue;
    for (const auto& text : it->said) words.push_back(text.words);
    break;
  }
  return words;
}

// Player One's keys A, D and I against Player Two, perfect, which answers A
// with N and D with J: I is Player One's last circle.
TEST_F(GameWindow, PlaysAWholeMatchAgainstTheComputerAndRecordsItsKeys) {
  const std::filesystem::path file = folder_.path() / "against.keys";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--opponent", "two:perfect", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  expect_shows(screen_after("1"), "the match, Player One to move");
  press("a");
  const auto pressed = std::chrono::steady_clock::now();
  expect_shows(screen_after("1a"), "Player One's move, before the computer's pause ends");
  expect_shows(screen_after("1an"), "the computer's reply N");
  EXPECT_GE(std::chrono::steady_clock::now() - pressed, milliseconds(600));
  press("d");
  expect_shows(screen_after("1andj"), "the computer's reply J");
  press("i");
  expect_shows(screen_in_last_delay("1andji"), "the end of the match");
  const std::vector<std::string> said = said_in_last_delay("1andji");
  for (const char* text : {"You Lose !!!", "Wins !!!", "Player Two"}) {
    EXPECT_NE(std::find(said.begin(), said.end(), text), said.end()) << text;
  }
  expect_shows(screen_after("1andji"), "the title after the match");

  // The recording holds the computer's keys: it replays to the same match with no opponent.
  EXPECT_EQ(recording_in(file).keys, keys_of("1andji"));
  const replay::ReplayResult replayed = RunScript(ReadFile(file));
  EXPECT_TRUE(glimtok::testing::SameScreen(replayed.final_screen.video,
                                           RunScript("1andji").final_screen.video));
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1andjix"));
}

// Keys typed during the computer's pause are read first, on its turn: a key that
// is no move leaves its turn to come again; x leaves the match, and at the
// title the computer types nothing.
TEST_F(GameWindow, KeysTypedDuringTheComputersPauseComeFirst) {
  const std::filesystem::path file = folder_.path() / "ahead.keys";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--opponent", "two:perfect", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  expect_shows(screen_after("1"), "the match");
  x_tool({"xdotool", "key", "--delay", "100", "a", "5"});
  expect_shows(screen_after("1a5n"), "the reply after the key that is no move");
  x_tool({"xdotool", "key", "--delay", "100", "d", "x"});
  expect_shows(screen_after("1a5ndx"), "the title, left during the pause");
  std::this_thread::sleep_for(milliseconds(1500));
  expect_shows(screen_after("1a5ndx"), "the title, with no key of the computer's");
  EXPECT_EQ(recording_in(file).keys, keys_of("1a5ndx"));
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1a5ndxx"));
}

TEST_F(GameWindow, WaitsForThePersonWithoutUsingTheCpuWithTheComputerSeated) {
  ASSERT_NO_FATAL_FAILURE(start_game({{"SDL_AUDIODRIVER", "no-such-driver"}}, OutputTo::Captured,
                                     {"--opponent", "one:perfect"}));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  // Player One, the computer, opens with C; then it is the person's turn.
  expect_shows(screen_after("1c"), "the computer's opening");
  std::this_thread::sleep_for(milliseconds(500));
  const pid_t main_thread = game_->pid();
  const ThreadCpu before = thread_cpu(game_->pid(), main_thread);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const ThreadCpu after = thread_cpu(game_->pid(), main_thread);
  EXPECT_EQ(after.ticks - before.ticks, 0) << "clock ticks in 3 s";
  if (before.ns && after.ns) {
    EXPECT_EQ(*after.ns - *before.ns, 0) << "ns on a CPU in 3 s";
  }
  expect_shows(screen_after("1c"), "still the person's turn");
  press("x");
  expect_shows(screen_after("1cx"), "the title");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1cxx"));
}

// A recording holds the computer's keys, so while one plays the computer types
// none: through the recording's long wait on Player Two's turn nothing comes,
// and its D is Player Two's move.
TEST_F(GameWindow, TypesNothingWhileARecordingPlays) {
  const std::filesystem::path file = folder_.path() / "watched.keys";
  std::ofstream(file) << "{Wait 100}1\n{Wait 100}a\n{Wait 2500}d\n";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--opponent", "two:perfect", "--watch", file.string()}));
  expect_shows(screen_after("1a"), "the recording's A");
  std::this_thread::sleep_for(milliseconds(1500));
  expect_shows(screen_after("1a"), "Player Two's turn, with no key of the computer's");
  expect_shows(screen_after("1ad"), "the recording's D for Player Two");
  request_close(display_->name(), std::stoul(window_));
  const auto exit = wait_for_end();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
}

}  // namespace
}  // namespace glimtok::sdl
