// glimtok-icon SIZE OUT.png: the desktop icon, the board's circles or the title screen.

#include <charconv>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "host/record/png_file.h"
#include "icon/title_icon.h"

int main(int argc, char** argv) {
  constexpr int kLargestIcon = 1024;
  int size = 0;
  const std::string_view size_arg = argc == 3 ? argv[1] : "";
  const auto parsed = std::from_chars(size_arg.data(), size_arg.data() + size_arg.size(), size);
  if (argc != 3 || parsed.ec != std::errc{} || parsed.ptr != size_arg.data() + size_arg.size() ||
      size < 1 || size > kLargestIcon) {
    std::cerr << "usage: glimtok-icon SIZE OUT.png  (SIZE from 1 to " << kLargestIcon << ")\n";
    return 2;
  }
  try {
    std::string error;
    if (!glimtok::record::write_png(argv[2], glimtok::icon::DesktopIcon(size), &error)) {
      std::cerr << "glimtok-icon: " << error << '\n';
      return 1;
    }
  } catch (const std::exception& failure) {
    std::cerr << "glimtok-icon: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
