#include "host/sdl/screenshot.h"

// windows.h first: the other headers of the system build on it.
#include <windows.h>
//
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

#include "screenshot_system.h"

namespace glimtok::sdl {

std::tm local_time(std::time_t seconds) {
  std::tm local{};
  ::localtime_s(&local, &seconds);
  return local;
}

// The Pictures known folder, wherever the person has moved it; the profile's
// Pictures where the shell cannot say.
std::filesystem::path screenshot_folder() {
  std::filesystem::path pictures;
  wchar_t* known = nullptr;
  if (::SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &known) == S_OK) {
    pictures = known;
  } else if (const wchar_t* profile = ::_wgetenv(L"USERPROFILE"); profile != nullptr) {
    pictures = std::filesystem::path(profile) / L"Pictures";
  }
  ::CoTaskMemFree(known);
  return pictures / kScreenshotFolderName;
}

}  // namespace glimtok::sdl
