#pragma once
// SDL connects to the desktop's session bus as its video starts (for the
// screensaver and input methods). Where no bus is to be found, libdbus forks
// the game to ask dbus-launch for one, which may start a bus daemon of its
// own for the display that outlives the game: a few milliseconds of the
// start, and a daemon nobody asked for. While SDL starts, a missing bus is
// left missing.

namespace glimtok::sdl {

class NoBusLaunched {
 public:
  // `address`: DBUS_SESSION_BUS_ADDRESS; `runtime_folder`: XDG_RUNTIME_DIR,
  // where a user's bus has its socket.
  NoBusLaunched(const char* address, const char* runtime_folder);
  NoBusLaunched(const NoBusLaunched&) = delete;
  NoBusLaunched& operator=(const NoBusLaunched&) = delete;
  ~NoBusLaunched();

  // Whether a bus would have been launched: there is none to connect to.
  bool holding() const { return holding_; }

 private:
  bool holding_ = false;
  bool was_empty_ = false;  // set, to nothing: so again afterwards
};

}  // namespace glimtok::sdl
