// glimtok-icon [--maskable] SIZE OUT.png: the desktop icon, the board's circles or
// the title screen; maskable, in the middle of a black square, for the web page.

#include <charconv>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "host/files/png_file.h"
#include "icon/title_icon.h"

int main(int argc, char** argv) {
  constexpr int kLargestIcon = 1024;
  const bool maskable = argc > 1 && std::string_view(argv[1]) == "--maskable";
  const int first = maskable ? 2 : 1;
  int size = 0;
  const std::string_view size_arg = argc == first + 2 ? argv[first] : "";
  const auto parsed = std::from_chars(size_arg.data(), size_arg.data() + size_arg.size(), size);
  if (argc != first + 2 || parsed.ec != std::errc{} ||
      parsed.ptr != size_arg.data() + size_arg.size() || size < 1 || size > kLargestIcon) {
    std::cerr << "usage: glimtok-icon [--maskable] SIZE OUT.png  (SIZE from 1 to " << kLargestIcon
              << ")\n";
    return 2;
  }
  try {
    std::string error;
    const auto icon =
        maskable ? glimtok::icon::MaskableIcon(size) : glimtok::icon::DesktopIcon(size);
    if (!glimtok::files::write_png(argv[first + 1], icon, &error)) {
      std::cerr << "glimtok-icon: " << error << '\n';
      return 1;
    }
  } catch (const std::exception& failure) {
    std::cerr << "glimtok-icon: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
