#pragma once
// The program's writes to standard output and error, made on a thread of
// their own. A write can wait for good (a full pipe that nobody reads); the
// main thread meanwhile keeps handling the window's events and presenting, so
// that the window repaints and a close or a signal still ends the game.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace glimtok::sdl {

class StreamWriter {
 public:
  // `finished` is called on the writer's thread each time a write ends.
  explicit StreamWriter(std::function<void()> finished);
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;
  // Leaves a write that still waits to the end of the process.
  ~StreamWriter();

  // Starts writing all the bytes to the descriptor; one write at a time.
  void start(int fd, std::string_view bytes);
  // Whether the last write succeeded; nothing while it goes on.
  std::optional<bool> result();

 private:
  // Shared with the thread, which may outlive this object in a write that never ends.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wanted;
    std::function<void()> finished;
    int fd = -1;
    std::optional<std::string> bytes;  // the write to make, until it is made
    std::optional<bool> result;
    bool writing = false;
    bool stopping = false;
  };
  static void run(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace glimtok::sdl
