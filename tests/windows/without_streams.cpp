// without-streams.exe PROGRAM [ARG...]: runs the program as Explorer starts a window
// program, with no console and no standard streams at all, and ends with its exit
// code. Wine gives a program started from Linux streams of some kind always.

#include <windows.h>
//
#include <shellapi.h>

#include <string>

int main() {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (args == nullptr || count < 2) return 125;
  std::wstring command;
  for (int i = 1; i < count; ++i) {
    if (i > 1) command += L' ';
    command += L'"';
    command += args[i];
    command += L'"';
  }
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;  // and every one of them none
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                       nullptr, &start, &process) == 0) {
    return 126;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 127;
  ::GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
