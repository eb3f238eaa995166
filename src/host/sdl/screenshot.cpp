#include "host/sdl/screenshot.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

#include "host/common/standard_streams.h"

#include "host/record/png_file.h"
#include "machine/display.h"

extern char** environ;

namespace glimtok::sdl {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderName = "Glim-Tok";
// A name taken within the same millisecond gets a number; beyond this many, something is wrong.
constexpr int kMostNamesPerMillisecond = 100;
// How long xdg-user-dir may take to answer.
constexpr auto kLongestAnswer = std::chrono::seconds(2);
// The longest answer of xdg-user-dir that is taken for a path.
constexpr std::size_t kMostPathBytes = 4096;

fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    return user->pw_dir;
  }
  return "/";
}

// The first line that `xdg-user-dir PICTURES` prints; empty when it cannot run. The
// arguments are fixed and no shell reads them.
std::string xdg_pictures_folder() {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The window host blocks its signals in every thread; the tool must not inherit that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Nor the ignored SIGPIPE and SIGXFSZ.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigaddset(&pipe_signal, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  // A group of its own, so that a tool that hangs goes with what it started.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::array<char*, 3> argv = {const_cast<char*>("xdg-user-dir"), const_cast<char*>("PICTURES"),
                               nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_fds[1]);
  std::string answer;
  if (spawned == 0) {
    // The tool is a shell script that runs the user's user-dirs.dirs: one that
    // hangs must not hold the game, which then takes ~/Pictures.
    const auto give_up = std::chrono::steady_clock::now() + kLongestAnswer;
    bool answered = false;
    std::array<char, 512> buffer{};
    for (;;) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
      pollfd readable{pipe_fds[0], POLLIN, 0};
      if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) == 0) break;
      const ssize_t got = ::read(pipe_fds[0], buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      if (got == 0) {
        answered = true;
        break;
      }
      answer.append(buffer.data(), static_cast<std::size_t>(got));
      if (answer.size() > kMostPathBytes) break;
    }
    if (!answered) ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!answered || !WIFEXITED(status) || WEXITSTATUS(status) != 0) answer.clear();
  }
  ::close(pipe_fds[0]);
  answer = answer.substr(0, answer.find('\n'));
  return answer.size() > kMostPathBytes ? std::string() : answer;
}

// Creates the file only if no other has its name, so that no screenshot replaces another.
bool reserve(const fs::path& path, int& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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
    host::write_all(STDERR_FILENO, "glimtok: cannot save the screenshot: " + *why + "\n");
    return std::nullopt;
  }
  return std::get<fs::path>(std::move(saved));
}

}  // namespace

fs::path screenshot_folder() {
  const fs::path home = home_folder();
  const fs::path pictures = xdg_pictures_folder();
  // Compared with a final separator on both, so that "/home/me/" is the home folder too.
  const bool named = pictures.is_absolute() &&
                     (pictures / "").lexically_normal() != (home / "").lexically_normal();
  return (named ? pictures : home / "Pictures") / kFolderName;
}

std::string screenshot_name(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  std::array<char, 64> text{};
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
  const int common = std::gcd(across, down);
  return {across / common, down / common};
}

machine::Picture in_four_by_three_blocks(const machine::Picture& picture) {
  const BlockSize block = four_by_three_block(picture.width, picture.height);
  machine::Picture blocks{picture.width * block.width, picture.height * block.height, {}};
  blocks.rgb.resize(static_cast<std::size_t>(blocks.width) * blocks.height);
  for (int y = 0; y < blocks.height; ++y) {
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
  if (created) return folder.string() + ": " + created.message();
  const std::string name = screenshot_name(when);
  const std::string stem = name.substr(0, name.size() - 4);
  fs::path path = folder / name;
  int error = 0;
  for (int number = 2; !reserve(path, error); ++number) {
    if (error != EEXIST || number > kMostNamesPerMillisecond) {
      return path.string() + ": " + std::strerror(error);
    }
    path = folder / (stem + " (" + std::to_string(number) + ").png");
  }
  const machine::Picture picture = machine::render_picture(video);
  const BlockSize block = four_by_three_block(picture.width, picture.height);
  const std::vector<record::PngText> texts = {
      {"Software", "Glim-Tok"},
      {"Source size", std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                          " pixels, each a " + std::to_string(block.width) + "x" +
                          std::to_string(block.height) + " block"}};
  std::string why;
  if (!record::write_png(path, in_four_by_three_blocks(picture), &why, texts)) {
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
  std::function<void()> woken;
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
  if (shared.woken) shared.woken();
}

}  // namespace

ScreenshotSaver::ScreenshotSaver(std::function<void()> woken)
    : shared_(std::make_shared<Shared>()) {
  shared_->woken = std::move(woken);
}

std::optional<fs::path> ScreenshotSaver::take_saved() {
  std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->saved, std::nullopt);
}

void ScreenshotSaver::save(const machine::VideoMemory& video,
                           std::chrono::system_clock::time_point when) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->folder) {
    const fs::path folder = *shared_->folder;
    lock.unlock();
    keep(*shared_, save_or_say_why(video, folder, when));
    return;
  }
  shared_->waiting.push_back({video, when});
  if (std::exchange(shared_->asked, true)) return;
  // Detached: a game that ends meanwhile does not wait for the answer.
  std::thread([shared = shared_] {
    const fs::path folder = screenshot_folder();
    std::vector<Shared::Press> waiting;
    {
      std::lock_guard answered(shared->mutex);
      shared->folder = folder;
      waiting.swap(shared->waiting);
      shared->writing = true;
    }
    for (const Shared::Press& press : waiting) {
      keep(*shared, save_or_say_why(press.video, folder, press.when));
    }
    std::lock_guard done(shared->mutex);
    shared->writing = false;
    shared->written.notify_all();
  }).detach();
}

void ScreenshotSaver::finish_saves() {
  std::unique_lock lock(shared_->mutex);
  shared_->written.wait(
      lock, [this] { return !shared_->asked || (shared_->folder && !shared_->writing); });
}

}  // namespace glimtok::sdl
