#include "audio_drivers.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace glimtok::sdl {
namespace {

// ALSA prints its failures on standard error when a machine has no sound
// card, so it is tried only where a playback device exists.
bool has_alsa_playback_device() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("pcmC") && name.ends_with("p")) return true;
  }
  return false;
}

// PipeWire's client library prints on standard error when it finds no
// configuration, as on a machine that has its libraries but runs no server,
// so it is tried only where its server's socket exists.
bool has_pipewire_socket() {
  const char* remote = std::getenv("PIPEWIRE_REMOTE");
  const std::string name = remote && *remote ? remote : "pipewire-0";
  if (name.starts_with('/')) return std::filesystem::exists(name);
  for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
    const char* folder = std::getenv(variable);
    if (folder && *folder) return std::filesystem::exists(std::filesystem::path(folder) / name);
  }
  return false;
}

}  // namespace

// The drivers to try, in SDL's order of preference. Left to itself SDL also
// tries some that print on standard error when they find no device or server.
// ALSA named by the user is still skipped where it can only fail aloud.
std::vector<std::string> driver_candidates() {
  if (const char* named = std::getenv("SDL_AUDIODRIVER")) {
    if (std::string_view(named) == "alsa" && !has_alsa_playback_device()) return {};
    return {""};
  }
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string driver = SDL_GetAudioDriver(i);
    const bool quiet = driver == "pulseaudio" || (driver == "pipewire" && has_pipewire_socket()) ||
                       (driver == "alsa" && has_alsa_playback_device());
    if (quiet) drivers.push_back(driver);
  }
  return drivers;
}

}  // namespace glimtok::sdl
