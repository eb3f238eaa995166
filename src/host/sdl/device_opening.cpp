/*
 * Opens an SDL audio device on a thread of its own, so that a slow driver does not hold up the
 * caller. Thread and owner share one state under a mutex, and the device passes from hand to hand:
 * the thread has it until it finishes, then the state, then whoever calls take(). If give_up()
 * comes first, the thread closes what it opened; if it comes later, give_up() closes what was not
 * taken.
 */
#include "device_opening.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "audio_drivers.h"
#include "host/sdl/quiet_standard_error.h"

namespace glimtok::sdl {

struct DeviceOpening::Shared {
  std::mutex mutex;  // guards what follows
  std::condition_variable changed;
  bool finished = false;
  bool given_up = false;
  OpenedDevice opened;
  // The drivers' own failure lines go nowhere while the device opens.
  std::optional<QuietStandardError> quiet;
};

namespace {

OpenedDevice open_device(SDL_AudioSpec wanted, bool driver_running) {
  OpenedDevice opened;
  const auto open = [&] {
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &opened.obtained,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  };
  if (driver_running) {
    opened.device = open();
    opened.driver_running = true;
    return opened;
  }
  // Each candidate is a full attempt: a driver that starts but gives no device is shut down again
  // before the next is tried.
  for (const std::string& driver : driver_candidates()) {
    if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) continue;
    opened.device = open();
    if (opened.device != 0) {
      opened.driver_running = true;
      break;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return opened;
}

void close_opened(const OpenedDevice& opened) {
  if (opened.device != 0) SDL_CloseAudioDevice(opened.device);
  if (opened.driver_running) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

// The callback runs on the opening thread with the mutex held, so it must not call this object's
// methods, which lock the same mutex.
DeviceOpening::DeviceOpening(const SDL_AudioSpec& wanted, bool driver_running,
                             std::function<void()> finished)
    : shared_(std::make_shared<Shared>()) {
  shared_->quiet.emplace();
  // Detached: a driver that never answers keeps its thread, never the host.
  std::thread([shared = shared_, wanted, driver_running, finished = std::move(finished)] {
    // Done before the lock is taken, so that the opening does not block finished() or give_up().
    OpenedDevice opened = open_device(wanted, driver_running);
    std::lock_guard lock(shared->mutex);
    shared->quiet.reset();
    if (shared->given_up) {
      close_opened({opened.device, {}, opened.driver_running || driver_running});
      return;
    }
    shared->opened = opened;
    shared->finished = true;
    shared->changed.notify_all();
    // Under the lock, so that once give_up() has returned this is called no more.
    if (finished) finished();
  }).detach();
}

DeviceOpening::~DeviceOpening() {
  give_up();
}

bool DeviceOpening::finished() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->finished;
}

void DeviceOpening::wait() const {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait(lock, [this] { return shared_->finished; });
}

OpenedDevice DeviceOpening::take() {
  std::lock_guard lock(shared_->mutex);
  OpenedDevice opened = shared_->opened;
  // Emptied so that give_up() does not close a device the caller now owns.
  shared_->opened = {};
  return opened;
}

void DeviceOpening::give_up() {
  std::lock_guard lock(shared_->mutex);
  if (shared_->given_up) return;
  shared_->given_up = true;
  shared_->quiet.reset();
  // Finished and not taken: closed here, as the thread is gone.
  if (shared_->finished) close_opened(shared_->opened);
  shared_->opened = {};
}

}  // namespace glimtok::sdl
