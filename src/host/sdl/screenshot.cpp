/*
 * Saves the screen as a PNG with 4:3 proportions and hands the file's path back to the host. The
 * first press starts a detached thread that asks for the pictures folder; presses that come before
 * the answer are queued as copies of the screen, and that thread writes them. Once the folder is
 * known, a press is saved on the caller's own thread. The saver and the thread share ownership of
 * one state block, whose mutex guards what both change. finish_saves comes last, after the final
 * save.
 */
#include "host/sdl/screenshot.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/files/png_file.h"
#include "host/sdl/quiet_standard_error.h"
#include "host/system/standard_streams.h"
#include "host/system/system_files.h"
#include "host/system/utf8_path.h"
#include "machine/display.h"
#include "screenshot_system.h"

namespace glimtok::sdl {
namespace {

namespace fs = std::filesystem;

// A name taken within the same millisecond gets a number; beyond this many, something is wrong.
constexpr int kMostNamesPerMillisecond = 100;
// How long the end of the run waits for the pictures folder to be found.
constexpr auto kLongestFolderAnswer = std::chrono::seconds(2);

// Creates the file only if no other has its name, so that no screenshot replaces another.
bool reserve(const fs::path& path, int& error) {
  // The empty file stays behind after the close and holds the name until the PNG is written over
  // it.
  const int fd = host::create_new(path);
  if (fd < 0) {
    error = errno;
    return false;
  }
  ::close(fd);
  return true;
}

// The file written, or nothing when the reason was said.
std::optional<fs::path> save_or_say_why(const machine::VideoMemory& video, const fs::path& folder,
                                        std::chrono::system_clock::time_point when) {
  auto saved = save_screenshot(video, folder, when);
  if (const auto* why = std::get_if<std::string>(&saved)) {
    write_standard_error("glimtok: cannot save the screenshot: " + *why + "\n");
    return std::nullopt;
  }
  return std::get<fs::path>(std::move(saved));
}

}  // namespace

std::string screenshot_name(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  const std::tm local = local_time(seconds);
  std::array<char, 64> text{};
  // The length leaves out the terminating null, so the milliseconds continue right where the
  // seconds end.
  const std::size_t length =
      std::strftime(text.data(), text.size(), "Glim-Tok %Y-%m-%d %H-%M-%S", &local);
  std::snprintf(text.data() + length, text.size() - length, ".%03d.png",
                static_cast<int>(milliseconds < 0 ? milliseconds + 1000 : milliseconds));
  return text.data();
}

BlockSize four_by_three_block(int width, int height) {
  // width * a : height * b = 4 : 3, in the smallest whole a and b.
  const int across = 4 * height;
  const int down = 3 * width;
  // For 320x200, across is 800 and down is 960; their divisor 160 gives blocks of 5x6 and a
  // picture of 1600x1200. The size must be positive, or the divisor could be zero.
  const int common = std::gcd(across, down);
  return {across / common, down / common};
}

machine::Picture in_four_by_three_blocks(const machine::Picture& picture) {
  const BlockSize block = four_by_three_block(picture.width, picture.height);
  machine::Picture blocks{picture.width * block.width, picture.height * block.height, {}};
  blocks.rgb.resize(static_cast<std::size_t>(blocks.width) * blocks.height);
  for (int y = 0; y < blocks.height; ++y) {
    // Integer division repeats each source row: with blocks 6 high, rows 0 to 5 read source row 0
    // and row 6 reads row 1.
    const std::uint32_t* source =
        picture.rgb.data() + static_cast<std::size_t>(y / block.height) * picture.width;
    std::uint32_t* row = blocks.rgb.data() + static_cast<std::size_t>(y) * blocks.width;
    for (int x = 0; x < blocks.width; ++x) row[x] = source[x / block.width];
  }
  return blocks;
}

std::variant<fs::path, std::string> save_screenshot(const machine::VideoMemory& video,
                                                    const fs::path& folder,
                                                    std::chrono::system_clock::time_point when) {
  std::error_code created;
  fs::create_directories(folder, created);
  if (created) return host::utf8_of(folder) + ": " + created.message();
  const std::string name = screenshot_name(when);
  // Without the four characters of ".png", so that a number can go before the extension.
  const std::string stem = name.substr(0, name.size() - 4);
  fs::path path = folder / name;
  int error = 0;
  // A taken name is followed by "(2)", then "(3)", up to "(100)". Any error but EEXIST ends the
  // search at once, since another name would not cure it.
  for (int number = 2; !reserve(path, error); ++number) {
    if (error != EEXIST || number > kMostNamesPerMillisecond) {
      return host::utf8_of(path) + ": " + std::strerror(error);
    }
    path = folder / (stem + " (" + std::to_string(number) + ").png");
  }
  const machine::Picture picture = machine::render_picture(video);
  const BlockSize block = four_by_three_block(picture.width, picture.height);
  const std::vector<files::PngText> texts = {
      {"Software", "Glim-Tok"},
      {"Source size", std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                          " pixels, each a " + std::to_string(block.width) + "x" +
                          std::to_string(block.height) + " block"}};
  std::string why;
  if (!files::write_png(path, in_four_by_three_blocks(picture), &why, texts)) {
    // The reserved file goes too, so that a failed write leaves no empty or partial picture. A
    // failure to remove it is ignored, and the reason for the write is the one returned.
    std::error_code ignored;
    fs::remove(path, ignored);
    return why;
  }
  return path;
}

struct ScreenshotSaver::Shared {
  struct Press {
    machine::VideoMemory video;
    std::chrono::system_clock::time_point when;
  };
  // Both functions are set before any thread starts and not changed after, so they are called
  // without the mutex.
  std::function<void()> woken;
  std::function<fs::path()> ask_folder;
  std::mutex mutex;
  std::optional<fs::path> saved;    // the last file saved, until taken
  std::condition_variable written;  // the thread has saved the presses before the answer
  bool asked = false;
  std::optional<fs::path> folder;
  std::vector<Press> waiting;  // the presses before the answer
  bool writing = false;        // the thread is saving them
};

namespace {

void keep(ScreenshotSaver::Shared& shared, std::optional<fs::path> saved) {
  if (!saved) return;
  {
    std::lock_guard lock(shared.mutex);
    shared.saved = std::move(saved);
  }
  // Called after the lock is released: a callback that led straight to take_saved would otherwise
  // lock the same mutex twice.
  if (shared.woken) shared.woken();
}

}  // namespace

ScreenshotSaver::ScreenshotSaver(std::function<void()> woken, std::function<fs::path()> folder)
    : shared_(std::make_shared<Shared>()) {
  shared_->woken = std::move(woken);
  shared_->ask_folder = std::move(folder);
}

// Empties the slot, so a path is given once; a second file saved before the first is taken
// replaces it here, not on disk.
std::optional<fs::path> ScreenshotSaver::take_saved() {
  std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->saved, std::nullopt);
}

void ScreenshotSaver::save(const machine::VideoMemory& video,
                           std::chrono::system_clock::time_point when) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->folder) {
    const fs::path folder = *shared_->folder;
    // Rendering and writing take time, and the other methods need the mutex meanwhile.
    lock.unlock();
    keep(*shared_, save_or_say_why(video, folder, when));
    return;
  }
  shared_->waiting.push_back({video, when});
  // Only the first press finds this false and starts the thread; later ones have just joined the
  // queue.
  if (std::exchange(shared_->asked, true)) return;
  // Detached: a game that ends meanwhile does not wait for the answer.
  std::thread([shared = shared_] {
    const fs::path folder = shared->ask_folder();
    std::vector<Shared::Press> waiting;
    {
      std::lock_guard answered(shared->mutex);
      // Folder, queue and flag change under one lock: a press either is in this batch or sees the
      // folder and saves itself, so none is left in the queue.
      shared->folder = folder;
      waiting.swap(shared->waiting);
      shared->writing = true;
    }
    for (const Shared::Press& press : waiting) {
      // Each picture is named by the moment of its press, not by that of the answer.
      keep(*shared, save_or_say_why(press.video, folder, press.when));
    }
    std::lock_guard done(shared->mutex);
    shared->writing = false;
    shared->written.notify_all();
  }).detach();
}

void ScreenshotSaver::finish_saves() {
  std::unique_lock lock(shared_->mutex);
  // Returns at once when no folder was asked for. The thread notifies only after saving, so an
  // answer in the middle of slow writing may be noticed only as the two seconds run out.
  const bool answered = shared_->written.wait_for(
      lock, kLongestFolderAnswer, [this] { return !shared_->asked || shared_->folder; });
  // Once the folder is known, the queued pictures are waited for without a limit.
  if (answered) shared_->written.wait(lock, [this] { return !shared_->writing; });
}

}  // namespace glimtok::sdl
