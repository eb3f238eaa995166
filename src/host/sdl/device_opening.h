#pragma once
// Opening the audio device takes a driver milliseconds, under a sound server
// many, and one whose server hangs (as SDL's disk driver writing into a FIFO
// that nobody reads does) takes for ever. So it is done on a thread of its
// own, and the host waits for it only as long as it chooses. An opening given
// up on is the thread's alone from then on: it closes what it opened in the
// end and stops the driver, and the host touches SDL's audio no more.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace glimtok::sdl {

struct OpenedDevice {
  std::uint32_t device = 0;  // SDL's device id; 0 for none
  SDL_AudioSpec obtained{};
  // SDL's audio runs (on the driver that gave the device, or the one that ran before).
  bool driver_running = false;
};

class DeviceOpening {
 public:
  // Starts opening a device for `wanted`, paused, on the driver already running
  // or, unless `driver_running`, on the first of driver_candidates() that gives
  // one. `finished` is called from the opening's thread once it has finished,
  // unless the opening was given up on before.
  DeviceOpening(const SDL_AudioSpec& wanted, bool driver_running, std::function<void()> finished);
  DeviceOpening(const DeviceOpening&) = delete;
  DeviceOpening& operator=(const DeviceOpening&) = delete;
  // Gives up, unless the device was taken.
  ~DeviceOpening();

  bool finished() const;
  // Blocks until it has finished.
  void wait() const;
  // What it opened, once finished; the caller's to close from then on.
  OpenedDevice take();
  // Standard error is the program's again at once; the device, if it ever
  // opens, and the driver are the thread's to close.
  void give_up();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace glimtok::sdl
