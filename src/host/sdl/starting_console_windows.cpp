#include "host/sdl/starting_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace glimtok::sdl {
namespace {

// A window program started without streams has none (-1), or the C run time's mark of
// none (-2), or a null handle.
bool has_stream(int fd) {
  const intptr_t handle = ::_get_osfhandle(fd);
  return handle != -1 && handle != -2 && handle != 0;
}

// The console's own device on a standard descriptor that has nothing.
void open_on(int fd, const wchar_t* device, DWORD access) {
  if (has_stream(fd)) return;
  const HANDLE handle = ::CreateFileW(device, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                       access == GENERIC_READ ? _O_RDONLY : _O_WRONLY);
  if (opened < 0) {
    ::CloseHandle(handle);
    return;
  }
  if (opened != fd) {
    ::_dup2(opened, fd);
    ::_close(opened);
  }
  const DWORD std_handle[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  ::SetStdHandle(std_handle[fd], reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
}

// The colours of the farewell are ANSI sequences, which a console shows only when asked.
void show_colours(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0) {
    ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

}  // namespace

void use_the_starting_console() {
  if (::AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
    open_on(0, L"CONIN$", GENERIC_READ);
    open_on(1, L"CONOUT$", GENERIC_WRITE);
    open_on(2, L"CONOUT$", GENERIC_WRITE);
    show_colours(1);
    return;
  }
  // Started from Explorer or a shortcut: no console and no streams. What the game
  // writes goes nowhere, as any window program's does, rather than failing as a
  // closed stream's writes would (a run-time error at the farewell).
  open_on(0, L"NUL", GENERIC_READ);
  open_on(1, L"NUL", GENERIC_WRITE);
  open_on(2, L"NUL", GENERIC_WRITE);
}

}  // namespace glimtok::sdl
