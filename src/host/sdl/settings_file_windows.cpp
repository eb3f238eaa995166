/*
 * Finds the settings path under APPDATA and replaces the file there through a randomly named
 * temporary in the same folder. The text is written in parts, flushed and closed before the move.
 * A failure after the temporary's creation deletes it and returns a path with the system's
 * message.
 */
#include <windows.h>

#include <array>
#include <cstdlib>
#include <random>
#include <system_error>

#include "host/sdl/settings.h"
#include "host/system/utf8_path.h"
#include "settings_file.h"

namespace glimtok::sdl {
namespace {

std::string reason(DWORD error = ::GetLastError()) {
  return std::system_category().message(static_cast<int>(error));
}

// A name of the temporary pattern's form, its last characters drawn at random.
std::filesystem::path temporary_name(const std::filesystem::path& folder, std::mt19937& random) {
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name(kTemporaryPattern);
  // Both bounds are inclusive: the 62 characters give indexes 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (char& c : name) {
    if (c == 'X') c = kLetters[pick(random)];
  }
  return folder / name;
}

}  // namespace

const std::string_view kNoSettingsLocation = "APPDATA is not set";

// %APPDATA%\glimtok\settings: the roaming profile's, which follows the person
// from machine to machine.
std::optional<std::filesystem::path> settings_location() {
  const wchar_t* app_data = ::_wgetenv(L"APPDATA");
  // An empty value counts as unset; joined as it is, it would give a path relative to the current
  // folder.
  if (app_data == nullptr || *app_data == L'\0') return std::nullopt;
  return std::filesystem::path(app_data) / L"glimtok" / L"settings";
}

// Windows refuses rename() over an existing file; MoveFileExW replaces it in one
// step, written through to the disk before it returns. Windows keeps no modes.
std::optional<std::string> replace_file(const std::filesystem::path& target, std::string_view text,
                                        unsigned /*mode*/) {
  const std::filesystem::path folder = target.parent_path();
  std::mt19937 random(std::random_device{}());
  std::filesystem::path temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = temporary_name(folder, random);
    file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a name already taken is worth another draw; any other error would meet the next name
    // too, so it ends the attempts.
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return host::utf8_of(folder) + ": " + reason();
  bool written = true;
  while (written && !text.empty()) {
    DWORD wrote = 0;
    // WriteFile counts in a DWORD, so a part is at most 1 MiB: 2,500,000 bytes go as 1,048,576
    // twice, then 402,848. Empty text skips the loop and leaves an empty file.
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 20));
    written = ::WriteFile(file, text.data(), part, &wrote, nullptr) != 0 && wrote > 0;
    text.remove_prefix(wrote);
  }
  written = written && ::FlushFileBuffers(file) != 0;
  // Kept before CloseHandle, which may replace the thread's last error.
  const DWORD write_error = written ? 0 : ::GetLastError();
  const bool closed = ::CloseHandle(file) != 0;
  if (!written || !closed) {
    // When the writing succeeded, the failure is CloseHandle's, and its error is still the last
    // one.
    const std::string why = reason(written ? ::GetLastError() : write_error);
    ::DeleteFileW(temporary.c_str());
    return host::utf8_of(temporary) + ": " + why;
  }
  if (::MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    // Read before DeleteFileW can change the last error.
    const std::string why = reason();
    ::DeleteFileW(temporary.c_str());
    return host::utf8_of(target) + ": " + why;
  }
  return std::nullopt;
}

}  // namespace glimtok::sdl
