// Print Screen and the screenshot key.
#include "window_fixture.h"

namespace glimtok::sdl {
namespace {

// Print Screen's files in a folder, oldest first; waits until there are `count`.
std::vector<std::filesystem::path> screenshots_in(const std::filesystem::path& folder,
                                                  std::size_t count) {
  // A timeout is not reported here: after five seconds the list comes back as it stands, short or
  // empty, so callers assert its size before they index it. Files beyond `count` are returned too,
  // which lets an exact size check catch one too many.
  std::vector<std::filesystem::path> files;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < give_up) {
    files.clear();
    // The folder may not exist until the first picture is saved. With an error code the iterator
    // then starts at its end instead of throwing, and the loop tries again.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
      files.push_back(entry.path());
    }
    if (files.size() >= count) break;
    std::this_thread::sleep_for(milliseconds(20));
  }
  // A directory lists its entries in no set order, while callers match the files by position with
  // the screens they were taken of.
  std::ranges::sort(files, [](const auto& a, const auto& b) {
    return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
  });
  return files;
}

TEST_F(GameWindow, PrintScreenSavesTheTitleAndThePoemAsTheReplaysSnapshotsAndTypesNothing) {
  const std::filesystem::path home = folder_.path() / "home";
  // Just the home folder is made here, so Pictures and Glim-Tok below it are left to the program.
  std::filesystem::create_directories(home);
  ASSERT_NO_FATAL_FAILURE(start_game(
      {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (folder_.path() / "config").string()}}));
  const std::filesystem::path pictures = home / "Pictures" / "Glim-Tok";
  expect_shows(screen_after(""), "the title menu");
  press("Print");
  // Waiting for the first file before going on to the poem gives the two files their order in
  // time, which the comparison at the end relies on.
  const auto first = screenshots_in(pictures, 1);
  ASSERT_EQ(first.size(), 1u);
  // Said once, in the title bar.
  expect_title("Glim-Tok - saved " + first[0].filename().string());
  press("2");
  press("p");
  expect_shows(screen_after("2p"), "the poem");
  press("Print");
  const auto files = screenshots_in(pictures, 2);
  ASSERT_EQ(files.size(), 2u);
  press("x");
  expect_shows(screen_after("2px"), "the title menu after the poem");
  // Had Print Screen typed a key, the poem or the title would have read it.
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("2pxx"));
  EXPECT_EQ(error(), "");

  // In the order of the presses: files[0] shows the title, before any key, and files[1] the poem.
  // The size asserted above keeps the index within both lists.
  const std::array<std::string, 2> scripts = {"", "2p"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto saved = glimtok::testing::ReadPng(files[i]);
    ASSERT_TRUE(saved) << files[i];
    // Each pixel of the replay's snapshot as an exact block, 4:3 in any viewer.
    const machine::Picture expected = machine::render_picture(screen_after(scripts[i]));
    const BlockSize block = four_by_three_block(expected.width, expected.height);
    EXPECT_EQ(saved->width, expected.width * block.width) << files[i];
    EXPECT_EQ(saved->height, expected.height * block.height) << files[i];
    // Cross-multiplied to stay exact in integers. A 320x200 picture in blocks of 5x6, for example,
    // would be 1600x1200, and 1600 * 3 = 1200 * 4 = 4800.
    EXPECT_EQ(saved->width * 3, saved->height * 4) << files[i];
    // Shrinks every block back to one pixel, so that the colours can be compared with the replay's
    // at its own size.
    const auto source = glimtok::testing::FromBlocks(*saved, block.width, block.height);
    ASSERT_TRUE(source) << "not exact blocks: " << files[i];
    EXPECT_EQ(source->rgb, expected.rgb) << files[i];
  }
}

TEST_F(GameWindow, AChosenScreenshotKeySavesThePictureAndNeverReachesTheProgram) {
  const std::filesystem::path home = folder_.path() / "home";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(folder_.path() / "config" / "glimtok");
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // the game starts.
  std::ofstream(folder_.path() / "config" / "glimtok" / "settings") << "screenshot-key = Alt+S\n";
  ASSERT_NO_FATAL_FAILURE(start_game(
      {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (folder_.path() / "config").string()}}));
  const std::filesystem::path pictures = home / "Pictures" / "Glim-Tok";
  expect_shows(screen_after(""), "the title menu");
  // Print goes first: with another key chosen it should save nothing, and a picture from it would
  // make a second file beside Alt+S's.
  press("Print");
  press("alt+s");
  const auto files = screenshots_in(pictures, 1);
  ASSERT_EQ(files.size(), 1u);
  // The wait for one file returns as soon as that file is there, so a second one, written late,
  // needs this extra time to turn up.
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(screenshots_in(pictures, 1).size(), 1u) << "Print Screen saved one too";
  expect_title("Glim-Tok - saved " + files[0].filename().string());
  // Had Alt+S reached the program, the title menu would have read it before x.
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("x"));
  EXPECT_EQ(error(), "");
}

TEST_F(GameWindow, PrintScreenThatCannotSaveSaysSoInOneLineAndTheGameGoesOn) {
  const std::filesystem::path home = folder_.path() / "home";
  std::filesystem::create_directories(home);
  // A plain file cannot hold a folder, so making Glim-Tok below it fails with the "Not a
  // directory" expected at the end.
  std::ofstream(home / "Pictures") << "a file where the folder should be";
  ASSERT_NO_FATAL_FAILURE(start_game(
      {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (folder_.path() / "config").string()}}));
  expect_shows(screen_after(""), "the title menu");
  press("Print");
  press("1");
  expect_shows(screen_after("1"), "the match");
  x_tool({"xdotool", "key", "x"});
  expect_shows(screen_after("1x"), "the title menu after the match");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1xx"));
  // The whole of standard error is compared, so a repeated message or any other line would fail as
  // well.
  EXPECT_EQ(error(), "glimtok: cannot save the screenshot: " +
                         (home / "Pictures" / "Glim-Tok").string() + ": Not a directory\n");
}

// Five presses of Print Screen into the folder that user-dirs.dirs names do not hold
// the next screen, and each is saved.
TEST_F(TimedGameWindow, PrintScreenIntoTheNamedFolderHoldsNoScreen) {
  const std::filesystem::path config = folder_.path() / "config";
  const std::filesystem::path pictures = folder_.path() / "Bilder";
  std::filesystem::create_directories(config);
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
  ASSERT_NO_FATAL_FAILURE(start_game({{"XDG_CONFIG_HOME", config.string()}}));
  expect_shows(screen_after(""), "the title menu");
  // One source pixel that the credits change, watched through a connection of
  // the test's own, times their coming to the millisecond (xwd takes 30).
  const machine::Picture title = machine::render_picture(screen_after(""));
  const machine::Picture credits = machine::render_picture(screen_after("2"));
  // One index serves both pictures and is split into column and row by the title's width, so the
  // widths have to agree.
  ASSERT_EQ(title.width, credits.width);
  int changed = 0;
  while (changed < static_cast<int>(title.rgb.size()) &&
         title.rgb[changed] == credits.rgb[changed]) {
    ++changed;
  }
  // Were the two pictures the same, `changed` would equal the size, and the reads of
  // credits.rgb[changed] below would run past the end.
  ASSERT_LT(changed, static_cast<int>(title.rgb.size()));
  const auto image = grab();
  ASSERT_TRUE(image);
  const host::Rect area = host::letterbox(image->width, image->height);
  // Aims at the middle of the source pixel as scaled in the window, away from its edges. Column 10
  // of 320, shown 960 wide, covers 30 to 32: 21 * 960 / 640 gives 31.
  const int x = area.x + (2 * (changed % title.width) + 1) * area.width / (2 * title.width);
  const int y = area.y + (2 * (changed / title.width) + 1) * area.height / (2 * title.height);
  Display* display = XOpenDisplay(display_->name().c_str());
  ASSERT_NE(display, nullptr);
  const auto pixel = [&] {
    XImage* one = XGetImage(display, std::stoul(window_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (one == nullptr) return std::uint32_t{0};
    // Drops whatever lies above the 24 bits of colour, so that the value compares with the
    // rendered picture's.
    const auto value = static_cast<std::uint32_t>(XGetPixel(one, 0, 0) & 0xFFFFFF);
    XDestroyImage(one);
    return value;
  };
  // From the moment the keys are all typed until the credits show, without the
  // presses before the 2 and then with them.
  const auto credits_after = [&](const std::vector<std::string>& keys) {
    // All keys go into one xdotool call, so the 2 follows the presses of Print without a wait for
    // their files.
    std::vector<std::string> argv = {"xdotool", "key"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    x_tool(argv);
    const auto typed = std::chrono::steady_clock::now();
    const auto give_up = typed + std::chrono::seconds(10);
    while (pixel() != credits.rgb[changed] && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    // Taken before the full check of the screen, whose slower grab would otherwise count. If the
    // credits did not come within ten seconds, that check reports it.
    const auto took = std::chrono::steady_clock::now() - typed;
    expect_shows(screen_after("2"), "the credits");
    // Back to the title, so that the watched pixel has its old colour when the next round starts;
    // otherwise that round would end at once.
    press("x");
    expect_shows(screen_after("2x"), "the title menu after the credits");
    return took;
  };
  const auto alone = credits_after({"2"});
  const auto after_presses = credits_after({"Print", "Print", "Print", "Print", "Print", "2"});
  if (elapsed_time_checked()) {
    // The difference cancels what both rounds share, such as drawing the credits. With 40 ms
    // alone, 120 ms after the presses passes and 145 ms fails.
    EXPECT_LT(after_presses - alone, milliseconds(100))
        << "alone " << std::chrono::duration_cast<milliseconds>(alone).count() << " ms";
  }
  XCloseDisplay(display);
  EXPECT_EQ(screenshots_in(pictures / "Glim-Tok", 5).size(), 5u);
  // The two rounds typed 2 and x each, and the last x leaves. The presses of Print are absent from
  // the script, as they type nothing.
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("2x2xx"));
  EXPECT_EQ(error(), "");
}

}  // namespace
}  // namespace glimtok::sdl
