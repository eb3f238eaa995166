/*
 * Writes bytes to a descriptor on a separate thread, so that the caller need not wait. start()
 * leaves the bytes in the shared state and wakes run(), which writes them with the mutex released,
 * then stores the outcome for result(). The thread holds its own reference to that state, which
 * may thus outlive the writer.
 */
#include "host/sdl/stream_writer.h"

#include <utility>

#include "host/system/standard_streams.h"

namespace glimtok::sdl {

StreamWriter::StreamWriter(std::function<void()> finished) : shared_(std::make_shared<Shared>()) {
  shared_->finished = std::move(finished);
}

StreamWriter::~StreamWriter() {
  if (!thread_.joinable()) return;
  bool writing = false;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->finished = nullptr;
    writing = shared_->writing;
  }
  shared_->wanted.notify_all();
  // A write under way may block, so its thread is left to finish alone; a waiting one ends at
  // once.
  if (writing) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void StreamWriter::start(int fd, std::string_view bytes) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->fd = fd;
    shared_->bytes = std::string(bytes);
    shared_->result.reset();
  }
  // Started at the first write: a run that writes nothing has no thread for it.
  if (!thread_.joinable()) thread_ = std::thread(&StreamWriter::run, shared_);
  shared_->wanted.notify_all();
}

std::optional<bool> StreamWriter::result() {
  std::lock_guard lock(shared_->mutex);
  return shared_->result;
}

void StreamWriter::run(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wanted.wait(lock, [&] { return shared->stopping || shared->bytes; });
    if (shared->stopping) return;
    const std::string bytes = *std::exchange(shared->bytes, std::nullopt);
    const int fd = shared->fd;
    shared->writing = true;
    lock.unlock();
    const bool written = host::write_all(fd, bytes);
    lock.lock();
    shared->writing = false;
    shared->result = written;
    // Runs with the mutex held, so the callback must not call start() or result(), which lock it
    // too.
    if (shared->finished) shared->finished();
  }
}

}  // namespace glimtok::sdl
