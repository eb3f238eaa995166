// glimtok-stopwatch RUNS COMMAND [ARGUMENT...]: how long COMMAND takes from
// its start to its complete first picture on the X display in DISPLAY, and
// how much CPU it has used by then.
//
// A first run, untimed, waits until the window's picture has stood still for
// half a second and keeps it as the complete picture. Each timed run then
// starts COMMAND afresh, sees its window mapped (the root window's
// notifications, no polling) and grabs the window through shared memory until
// the grab equals that picture. The CPU is the scheduler's time of all the
// process's threads at that moment. Every run ends with SIGTERM.
//
// Prints one line a run and then the medians:
//   median: mapped M ms, complete C ms, cpu U ms

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBetweenGrabs = std::chrono::microseconds(500);

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The scheduler's run time of every thread of `pid`, in milliseconds.
double cpu_ms(pid_t pid) {
  double total_ns = 0;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "schedstat");
    double run_ns = 0;
    if (stat >> run_ns) total_ns += run_ns;
  }
  return total_ns / 1e6;
}

int ignore_errors(Display*, XErrorEvent*) {
  return 0;
}

// A window's picture, grabbed through one shared-memory segment.
class Grabber {
 public:
  explicit Grabber(Display* display) : display_(display) {}
  ~Grabber() { release(); }

  // The window's pixels now; nothing while it cannot be grabbed.
  std::optional<std::vector<char>> grab(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
      return std::nullopt;
    if (!image_ || image_->width != attributes.width || image_->height != attributes.height) {
      release();
      image_ = XShmCreateImage(display_, attributes.visual, attributes.depth, ZPixmap, nullptr,
                               &segment_, attributes.width, attributes.height);
      segment_.shmid =
          shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
      segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
      segment_.readOnly = False;
      XShmAttach(display_, &segment_);
      shmctl(segment_.shmid, IPC_RMID, nullptr);
    }
    if (!XShmGetImage(display_, window, image_, 0, 0, AllPlanes)) return std::nullopt;
    return std::vector<char>(image_->data, image_->data + image_->bytes_per_line * image_->height);
  }

 private:
  void release() {
    if (!image_) return;
    XShmDetach(display_, &segment_);
    XDestroyImage(image_);
    shmdt(segment_.shmaddr);
    image_ = nullptr;
  }

  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
};

struct Run {
  double mapped_ms;
  double complete_ms;
  double cpu_ms;
};

class Stopwatch {
 public:
  Stopwatch(Display* display, char** command) : display_(display), command_(command) {
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  }

  // Starts the command and waits for its window; false when none came.
  bool start() {
    XSync(display_, True);
    started_ = Clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawnp(&child_, command_[0], &actions, nullptr, command_, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return false;
    const auto give_up = started_ + std::chrono::seconds(10);
    for (window_ = None; window_ == None;) {
      if (XPending(display_) == 0) {
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
        if (left.count() <= 0 || poll(&connection, 1, static_cast<int>(left.count())) <= 0)
          return false;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MapNotify) window_ = event.xmap.window;
    }
    mapped_ = Clock::now();
    return true;
  }

  // The picture once it has stood still for half a second.
  std::optional<std::vector<char>> settled_picture() {
    std::optional<std::vector<char>> last;
    auto since = Clock::now();
    const auto give_up = since + std::chrono::seconds(10);
    while (Clock::now() < give_up) {
      auto now = grabber_.grab(window_);
      if (now != last) {
        last = std::move(now);
        since = Clock::now();
      } else if (last && Clock::now() - since > std::chrono::milliseconds(500)) {
        return last;
      }
      usleep(10'000);
    }
    return std::nullopt;
  }

  // Grabs until the window shows `complete`.
  std::optional<Run> time_to(const std::vector<char>& complete) {
    const auto give_up = started_ + std::chrono::seconds(10);
    while (Clock::now() < give_up) {
      if (grabber_.grab(window_) == complete) {
        const auto seen = Clock::now();
        return Run{ms_between(started_, mapped_), ms_between(started_, seen), cpu_ms(child_)};
      }
      // A grab keeps the X server busy for a millisecond or more, in which the
      // program's own requests wait: a pause between grabs leaves it the server.
      std::this_thread::sleep_for(kBetweenGrabs);
    }
    return std::nullopt;
  }

  void stop() {
    kill(child_, SIGTERM);
    int status;
    waitpid(child_, &status, 0);
  }

 private:
  Display* display_;
  char** command_;
  Grabber grabber_{display_};
  pid_t child_ = 0;
  Window window_ = None;
  Clock::time_point started_;
  Clock::time_point mapped_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 2 ? std::atoi(argv[1]) : 0;
  if (runs < 1) {
    std::fprintf(stderr, "usage: glimtok-stopwatch RUNS COMMAND [ARGUMENT...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "glimtok-stopwatch: no X display with shared memory\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Stopwatch stopwatch(display, argv + 2);

  if (!stopwatch.start()) {
    std::fprintf(stderr, "glimtok-stopwatch: %s mapped no window\n", argv[2]);
    return 1;
  }
  const auto complete = stopwatch.settled_picture();
  stopwatch.stop();
  if (!complete) {
    std::fprintf(stderr, "glimtok-stopwatch: the picture of %s did not settle\n", argv[2]);
    return 1;
  }

  std::vector<double> mapped, completed, cpu;
  for (int run = 1; run <= runs; ++run) {
    std::optional<Run> timed;
    if (stopwatch.start()) timed = stopwatch.time_to(*complete);
    stopwatch.stop();
    if (!timed) {
      std::fprintf(stderr, "glimtok-stopwatch: run %d never showed the complete picture\n", run);
      return 1;
    }
    std::printf("run %d: mapped %.1f ms, complete %.1f ms, cpu %.1f ms\n", run, timed->mapped_ms,
                timed->complete_ms, timed->cpu_ms);
    mapped.push_back(timed->mapped_ms);
    completed.push_back(timed->complete_ms);
    cpu.push_back(timed->cpu_ms);
  }
  std::printf("median: mapped %.1f ms, complete %.1f ms, cpu %.1f ms\n", median(mapped),
              median(completed), median(cpu));
  return 0;
}
