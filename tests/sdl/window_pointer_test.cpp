// Pointing at the board in the window: a click on a circle types its letter, a
// click on a line that names a key types the key, a click on a shaded circle
// or beside the board types nothing; the pointer is a hand over what a click
// types and nothing is drawn over the picture. And the seats: a letter typed
// in the computer's pause is refused, said in the title bar, and the computer
// moves.
#include "window_fixture.h"
// After the fixture: Xlib's macros would break GoogleTest's headers.
#include <X11/extensions/Xfixes.h>

#include <cctype>

#include "session/nim_strategy.h"

namespace glimtok::sdl {
namespace {

// The cursor that the X server shows now, as pixels with its hot spot.
struct CursorLook {
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  std::vector<unsigned long> pixels;

  friend bool operator==(const CursorLook&, const CursorLook&) = default;
};

CursorLook cursor_shown(const std::string& display_name) {
  CursorLook look;
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return look;
  if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
    look = {
        image->width, image->height, image->xhot, image->yhot,
        std::vector<unsigned long>(image->pixels, image->pixels + image->width * image->height)};
    XFree(image);
  }
  XCloseDisplay(display);
  return look;
}

class PointedWindow : public GameWindow {
 protected:
  // The window's point over a point of the 320x200 picture, through the 4:3 letterbox.
  std::pair<int, int> window_point(double x, double y) {
    const auto image = grab();
    EXPECT_TRUE(image);
    if (!image) return {0, 0};
    const host::Rect area = host::letterbox(image->width, image->height);
    return {area.x + static_cast<int>(x * area.width / machine::kGraphicsWidth),
            area.y + static_cast<int>(y * area.height / machine::kGraphicsHeight)};
  }
  void move_to(double x, double y) {
    const auto [wx, wy] = window_point(x, y);
    x_tool({"xdotool", "mousemove", "--window", window_, std::to_string(wx), std::to_string(wy)});
  }
  void click_at(double x, double y) {
    move_to(x, y);
    x_tool({"xdotool", "click", "1"});
  }
  // Waits until the cursor shown is (or is not) the look given.
  bool cursor_becomes(const CursorLook& look, bool same) {
    for (int i = 0; i < 100; ++i) {
      if ((cursor_shown(display_->name()) == look) == same) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }
  // The centre of the title's text with these words, in picture pixels.
  static std::pair<double, double> centre_of(const std::string& script, const std::string& words) {
    for (const auto& text : RunScript(script).final_screen.said) {
      if (text.words == words) return {text.left + text.width / 2.0, text.top + text.height / 2.0};
    }
    ADD_FAILURE() << "no text " << words;
    return {0, 0};
  }
};

// E's centre is (50, 100), F's (85, 100); each click at a pixel's centre.
TEST_F(PointedWindow, AClickOnACircleOrAKeysLineTypesItAndOnAShadedCircleNothing) {
  const std::filesystem::path file = folder_.path() / "pointed.keys";
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, {"--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  const auto [one_x, one_y] = centre_of("", "<1> Two Player Mode");
  click_at(one_x, one_y);
  expect_shows(screen_after("1"), "the match, opened by a click on <1>");
  click_at(50.5, 100.5);
  expect_shows(screen_after("1e"), "E to H shaded by a click on E");
  // F is shaded now, and the board's empty corner names nothing.
  click_at(85.5, 100.5);
  click_at(300.5, 120.5);
  std::this_thread::sleep_for(milliseconds(400));
  expect_shows(screen_after("1e"), "still Player Two's turn after clicks on nothing");
  const auto [x_x, x_y] = centre_of("1", "Press <x> to Exit Two Player Mode");
  click_at(x_x, x_y);
  expect_shows(screen_after("1ex"), "the title, left by a click on <x>");
  const auto [three_x, three_y] = centre_of("", "<3> Dumb Mode (Practice)");
  click_at(three_x, three_y);
  expect_shows(screen_after("1ex3"), "practice, opened by a click on <3>");
  press("x");
  expect_shows(screen_after("1ex3x"), "the title");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of("1ex3xx"));
  EXPECT_EQ(recording_in(file).keys, keys_of("1ex3xx"));
}

TEST_F(PointedWindow, ThePointerIsAHandOverWhatAClickTypesAndNothingIsDrawn) {
  ASSERT_NO_FATAL_FAILURE(start_game({}, OutputTo::Captured, kQuitAtEnd));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  expect_shows(screen_after("1"), "the match");
  move_to(300.5, 120.5);
  ASSERT_TRUE(cursor_becomes({}, false)) << "no cursor shown at all";
  std::this_thread::sleep_for(milliseconds(200));
  const CursorLook arrow = cursor_shown(display_->name());
  move_to(50.5, 100.5);
  EXPECT_TRUE(cursor_becomes(arrow, false)) << "no hand over circle E";
  const CursorLook hand = cursor_shown(display_->name());
  expect_shows(screen_after("1"), "the match, nothing drawn under the hand");
  // The pointer stays where it is while E's row is shaded: no hand over it any more.
  press("e");
  expect_shows(screen_after("1e"), "E to H shaded");
  EXPECT_TRUE(cursor_becomes(arrow, true)) << "still a hand over the shaded circle";
  move_to(15.5, 60.5);
  EXPECT_TRUE(cursor_becomes(hand, true)) << "no hand over circle A";
  move_to(300.5, 120.5);
  EXPECT_TRUE(cursor_becomes(arrow, true)) << "a hand beside the board";
}

// c, then o 75 ms later, with the computer at seat two: the o never reaches the
// program and is not recorded; the title bar says why until the computer has moved.
TEST_F(PointedWindow, ALetterInTheComputersPauseIsRefusedInTheTitleAndTheComputerMoves) {
  const std::filesystem::path file = folder_.path() / "refused.keys";
  ASSERT_NO_FATAL_FAILURE(
      start_game({}, OutputTo::Captured, {"--opponent", "two:perfect", "--record", file.string()}));
  expect_shows(screen_after(""), "the title menu");
  press("1");
  expect_shows(screen_after("1"), "the match");
  x_tool({"xdotool", "key", "--delay", "75", "c", "o"});
  expect_title("Glim-Tok - It is the computer's turn: the computer plays Player Two.");
  // The computer's answer to C, as a person would type it.
  const char reply =
      static_cast<char>(std::tolower(*session::perfect_move(session::after_move({3, 5, 7}, 'C'))));
  const std::string played = std::string("1c") + reply;
  expect_shows(screen_after(played), "the computer's reply");
  expect_title("Glim-Tok");
  press("x");
  expect_shows(screen_after(played + "x"), "the title");
  ASSERT_NO_FATAL_FAILURE(leave_as_the_replay_of(played + "xx"));
  EXPECT_EQ(recording_in(file).keys, keys_of(played + "xx"));
}

}  // namespace
}  // namespace glimtok::sdl
