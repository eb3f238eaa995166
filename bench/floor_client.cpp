// glimtok-floor: the least an X client does to put a picture on screen. It
// opens a 960x720 window, and on every exposure and every key press paints
// one whole picture of it with XPutImage, as the game presents its surface.
// What the game costs beyond this is its own.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  constexpr int kWidth = 960;
  constexpr int kHeight = 720;
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0,
                          BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, window, "Glim-Tok floor");
  XSelectInput(display, window, ExposureMask | KeyPressMask);
  XMapWindow(display, window);

  // Cyan bands on black, shifted by each key, so that every picture differs.
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), kWidth, kHeight, 32, 0);
  const GC gc = DefaultGC(display, screen);
  int keys = 0;
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == KeyPress) ++keys;
    for (int y = 0; y < kHeight; ++y) {
      const std::uint32_t colour = ((y + keys * 8) / 60) % 2 == 0 ? 0x00aaaa : 0;
      for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = colour;
    }
    XPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight);
    XFlush(display);
  }
}
