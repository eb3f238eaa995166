/*
 * Points the process at a refused bus address for the object's lifetime, unless a bus is already
 * named or found, then puts the variable back.
 */
#include "host/sdl/session_bus.h"

#include <cstdlib>
#include <filesystem>

namespace glimtok::sdl {

constexpr char kVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address that libdbus refuses at once, launching nothing.
constexpr char kNoBus[] = "disabled:";

NoBusLaunched::NoBusLaunched(const char* address, const char* runtime_folder) {
  if (address != nullptr && *address != '\0') return;
  std::error_code error;
  // A lookup that fails counts as no bus.
  if (runtime_folder != nullptr && *runtime_folder != '\0' &&
      std::filesystem::exists(std::filesystem::path(runtime_folder) / "bus", error)) {
    return;
  }
  ::setenv(kVariable, kNoBus, 1);
  holding_ = true;
  // Only null or "" gets here, so non-null means set but empty.
  was_empty_ = address != nullptr;
}

NoBusLaunched::~NoBusLaunched() {
  if (!holding_) return;
  if (was_empty_) {
    ::setenv(kVariable, "", 1);
  } else {
    ::unsetenv(kVariable);
  }
}

}  // namespace glimtok::sdl
