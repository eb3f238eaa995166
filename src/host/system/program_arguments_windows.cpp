#include "host/system/program_arguments.h"

// windows.h first: the other headers of the system build on it.
#include <windows.h>
//
#include <shellapi.h>

namespace glimtok::host {
namespace {

std::string utf8_of(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.pop_back();
  return bytes;
}

}  // namespace

// Read again from the wide command line: argv holds it in the old code page, where
// a folder named in Japanese is question marks.
std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return {argv + 1, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(utf8_of(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

}  // namespace glimtok::host
