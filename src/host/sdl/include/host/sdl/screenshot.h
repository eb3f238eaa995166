#pragma once
// Print Screen: the picture as the adapter makes it (320x200 graphics or the
// 640x200 text screen, no cursor), saved as a PNG in the user's pictures folder.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "machine/video.h"

namespace glimtok::sdl {

// Where screenshots go: Glim-Tok in the folder that `xdg-user-dir PICTURES`
// names, or in ~/Pictures where that names none (it answers the home folder then).
std::filesystem::path screenshot_folder();

// The file name for a screenshot taken at `when`, local time to the millisecond.
std::string screenshot_name(std::chrono::system_clock::time_point when);

// Saves the screen in `folder` under a name of its own: the file written, or why not.
std::variant<std::filesystem::path, std::string> save_screenshot(
    const machine::VideoMemory& video, const std::filesystem::path& folder,
    std::chrono::system_clock::time_point when);

// Print Screen's saves, so that no press waits for xdg-user-dir: the folder is
// asked for once, at the first press, on a thread of its own; the presses
// until it answers are saved there by that thread, each later one at once.
// A save that fails says why in one line on standard error.
class ScreenshotSaver {
 public:
  ScreenshotSaver();
  ScreenshotSaver(const ScreenshotSaver&) = delete;
  ScreenshotSaver& operator=(const ScreenshotSaver&) = delete;

  void save(const machine::VideoMemory& video, std::chrono::system_clock::time_point when);

 private:
  struct Shared;
  // Shared with the thread that asks, which may outlive this.
  std::shared_ptr<Shared> shared_;
};

}  // namespace glimtok::sdl
