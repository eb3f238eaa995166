#include "host/sdl/speech.h"

#include <dlfcn.h>
#include <libspeechd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace glimtok::sdl {
namespace {

using Clock = std::chrono::steady_clock;

// How long the dispatcher may take over one command (the connection's handshake
// too) before speech is given up.
constexpr auto kAnswerDeadline = std::chrono::seconds(1);
// How long the end of the run waits for the last words to be handed over.
constexpr auto kLastWordsDeadline = std::chrono::milliseconds(300);

// libspeechd is loaded when speech is asked for, so that the game runs where it is not
// installed: its header gives the functions' types, which are looked up by name.
// spd_open2 hands its reason for a failure back, to be freed; spd_open drops it unfreed.
using SpdOpen = decltype(&spd_open2);
using SpdSay = decltype(&spd_say);
using SpdCancel = decltype(&spd_cancel);
using SpdClose = decltype(&spd_close);

constexpr const char* kLibraryName = "libspeechd.so.2";

// The client library and one connection, used on the speech thread alone.
class Client {
 public:
  Client() = default;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() {
    if (connection_ != nullptr) close_(connection_);
    if (handle_ != nullptr) dlclose(handle_);
  }

  // Loads the library and connects; why not, when it cannot.
  std::optional<std::string> open() {
    handle_ = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      return std::string(kLibraryName) + " cannot be loaded (Debian's libspeechd2 package)";
    }
    const auto open_connection = reinterpret_cast<SpdOpen>(dlsym(handle_, "spd_open2"));
    say_ = reinterpret_cast<SpdSay>(dlsym(handle_, "spd_say"));
    cancel_ = reinterpret_cast<SpdCancel>(dlsym(handle_, "spd_cancel"));
    close_ = reinterpret_cast<SpdClose>(dlsym(handle_, "spd_close"));
    if (open_connection == nullptr || say_ == nullptr || cancel_ == nullptr || close_ == nullptr) {
      return std::string(kLibraryName) + " lacks the functions of speech-dispatcher's client";
    }
    // The address from SPEECHD_ADDRESS or the user's default; a dispatcher started if none runs.
    char* error = nullptr;
    connection_ = open_connection("glimtok", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    std::free(error);
    if (connection_ == nullptr) return std::string("speech-dispatcher cannot be reached");
    return std::nullopt;
  }
  bool say(const std::string& text) { return say_(connection_, SPD_TEXT, text.c_str()) >= 0; }
  bool cancel() { return cancel_(connection_) == 0; }

 private:
  void* handle_ = nullptr;
  SpdSay say_ = nullptr;
  SpdCancel cancel_ = nullptr;
  SpdClose close_ = nullptr;
  SPDConnection* connection_ = nullptr;
};

}  // namespace

// What the window asks of the speech thread, and how the dispatcher is doing.
// Shared by the window, the speech thread and the thread that watches its
// answers, so that either thread can outlive the window.
struct Speech::Line {
  std::function<void(const std::string&)> silenced;
  std::mutex mutex;
  std::condition_variable changed;
  // Asked for and not yet done: a cut drops the texts asked before it, and those
  // after it are said in turn. A few at most: more would be said long after their
  // screen, so the oldest go.
  static constexpr std::size_t kMostWaiting = 8;
  bool cancel_asked = false;
  std::deque<std::string> texts_asked;
  // Since when the dispatcher has been given a command that it has not answered.
  std::optional<Clock::time_point> waiting_since;
  bool silent = false;
  bool ending = false;
  // The end of the run has stopped waiting for speech: nothing more is said.
  bool abandoned = false;
  bool done = false;  // the speech thread has finished
  bool told = false;  // fallen silent, and why has been said (or not, at the end)

  // Falls silent for good, saying why once, also while the end of the run still
  // waits for it (a run shorter than the connection's attempt learns why too).
  void fall_silent(std::unique_lock<std::mutex>& lock, const std::string& why) {
    if (silent) return;
    silent = true;
    texts_asked.clear();
    cancel_asked = false;
    const bool say_why = !abandoned;
    lock.unlock();
    if (say_why) silenced(why);
    lock.lock();
    told = true;
    changed.notify_all();
  }
};

namespace {

// The speech thread: connects, then hands each request to the dispatcher.
void speak(const std::shared_ptr<Speech::Line>& line) {
  Client client;
  std::unique_lock lock(line->mutex);
  line->waiting_since = Clock::now();
  line->changed.notify_all();
  lock.unlock();
  const std::optional<std::string> refused = client.open();
  lock.lock();
  line->waiting_since.reset();
  if (refused) line->fall_silent(lock, *refused);
  for (;;) {
    line->changed.wait(lock, [&] {
      return line->silent || line->ending || line->cancel_asked || !line->texts_asked.empty();
    });
    if (line->silent || (line->ending && !line->cancel_asked && line->texts_asked.empty())) break;
    const bool cancel = std::exchange(line->cancel_asked, false);
    std::optional<std::string> text;
    if (!line->texts_asked.empty()) {
      text = std::move(line->texts_asked.front());
      line->texts_asked.pop_front();
    }
    line->waiting_since = Clock::now();
    line->changed.notify_all();
    lock.unlock();
    // The dispatcher queues texts of one priority, so each follows the one before.
    const bool answered = (!cancel || client.cancel()) && (!text || client.say(*text));
    lock.lock();
    line->waiting_since.reset();
    if (!answered) line->fall_silent(lock, "speech-dispatcher stopped answering");
  }
  line->done = true;
  line->changed.notify_all();
  lock.unlock();
  // The connection closes here, off the window's thread.
}

// Watches the speech thread's commands: one unanswered for too long silences speech.
void watch(const std::shared_ptr<Speech::Line>& line) {
  std::unique_lock lock(line->mutex);
  while (!line->silent && !line->ending) {
    if (!line->waiting_since) {
      line->changed.wait(lock);
      continue;
    }
    const auto due = *line->waiting_since + kAnswerDeadline;
    if (Clock::now() < due) {
      line->changed.wait_until(lock, due);
      continue;
    }
    line->fall_silent(lock, "speech-dispatcher does not answer");
  }
}

}  // namespace

Speech::Speech(std::function<void(const std::string& why)> silenced)
    : line_(std::make_shared<Line>()) {
  line_->silenced = std::move(silenced);
  // Each thread keeps the line alive for as long as it runs; a speech thread held
  // by a dispatcher that never answers is left to the end of the process.
  std::thread([line = line_] { speak(line); }).detach();
  watcher_ = std::thread([line = line_] { watch(line); });
}

Speech::~Speech() {
  std::unique_lock lock(line_->mutex);
  line_->ending = true;
  line_->changed.notify_all();
  line_->changed.wait_for(lock, kLastWordsDeadline, [&] { return line_->done || line_->told; });
  line_->abandoned = true;
  lock.unlock();
  watcher_.join();
}

void Speech::say(std::string_view text) {
  hush();
  say_next(text);
}

void Speech::say_next(std::string_view text) {
  const std::lock_guard lock(line_->mutex);
  if (line_->silent) return;
  if (line_->texts_asked.size() == Line::kMostWaiting) line_->texts_asked.pop_front();
  line_->texts_asked.emplace_back(text);
  line_->changed.notify_all();
}

void Speech::hush() {
  const std::lock_guard lock(line_->mutex);
  if (line_->silent) return;
  line_->cancel_asked = true;
  line_->texts_asked.clear();
  line_->changed.notify_all();
}

}  // namespace glimtok::sdl
