#pragma once
// Print Screen: the picture as the adapter makes it (320x200 graphics or the
// 640x200 text screen, no cursor), saved as a PNG in the user's pictures folder
// with each of its pixels an exact block, so that any viewer shows it at 4:3.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "machine/display.h"
#include "machine/video.h"

namespace glimtok::sdl {

// The folder of the game's screenshots inside the user's pictures folder.
inline constexpr std::string_view kScreenshotFolderName = "Glim-Tok";

// Where screenshots go: Glim-Tok in the user's pictures folder. On Linux the folder that
// XDG_PICTURES_DIR names in $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs),
// or ~/Pictures where it names none or the home folder; on Windows the Pictures known
// folder.
std::filesystem::path screenshot_folder();

// The file name for a screenshot taken at `when`, local time to the millisecond.
std::string screenshot_name(std::chrono::system_clock::time_point when);

// The picture with each pixel a block of the smallest whole size that makes it 4:3:
// 5x6 for 320x200 (1600x1200), 5x12 for the 640x200 text screen (3200x2400).
struct BlockSize {
  int width;
  int height;
};
BlockSize four_by_three_block(int width, int height);
machine::Picture in_four_by_three_blocks(const machine::Picture& picture);

// Saves the screen in `folder` under a name of its own: the file written, or why not.
std::variant<std::filesystem::path, std::string> save_screenshot(
    const machine::VideoMemory& video, const std::filesystem::path& folder,
    std::chrono::system_clock::time_point when);

// Print Screen's saves, so that no press waits for the pictures folder (its file may
// be on a slow or lost server): the folder is asked for once, at the first press, on a
// thread of its own; the presses until it answers are saved there by that thread, each
// later one at once.
// A save that fails says why in one line on standard error; one that succeeds is
// kept for take_saved(), and `woken` is called (on the thread that saved it), so
// that the window can say so.
class ScreenshotSaver {
 public:
  explicit ScreenshotSaver(std::function<void()> woken = {},
                           std::function<std::filesystem::path()> folder = screenshot_folder);
  ScreenshotSaver(const ScreenshotSaver&) = delete;
  ScreenshotSaver& operator=(const ScreenshotSaver&) = delete;

  void save(const machine::VideoMemory& video, std::chrono::system_clock::time_point when);
  // The file saved last since the last call, if any.
  std::optional<std::filesystem::path> take_saved();
  // Waits until every press is saved: for the folder's answer at most 2 s (the
  // presses are then left unsaved), and for the saves.
  void finish_saves();

  // What the presses share with the thread that asks, which may outlive this.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace glimtok::sdl
