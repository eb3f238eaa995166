#include "host/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/board_icon.h"
#include "host/sdl/compose_table.h"
#include "host/sdl/drawable_size.h"
#include "host/sdl/environment.h"
#include "host/sdl/quiet_standard_error.h"
#include "host/sdl/session_bus.h"
#include "host/sdl/window_loss.h"
#if defined(__linux__)
#include "host/sdl/wayland_probe.h"
#endif

namespace glimtok::sdl {
namespace {

constexpr int kUnitWidth = kWindowUnitWidth;
constexpr int kUnitHeight = kWindowUnitHeight;

// SDL falls back on drivers that show nothing; they are no window.
constexpr std::array<std::string_view, 4> kNoWindowDrivers = {"offscreen", "dummy", "evdev",
                                                              "KMSDRM"};

// A driver that may show a window here: on Linux, a display server to talk
// to (asking one that is not there can make its library print on standard error).
bool may_show_a_window(std::string_view driver) {
  if (std::find(kNoWindowDrivers.begin(), kNoWindowDrivers.end(), driver) !=
      kNoWindowDrivers.end()) {
    return false;
  }
#if defined(__linux__)
  if (driver == "x11") return std::getenv("DISPLAY") != nullptr;
  if (driver == "wayland") {
    return std::getenv("WAYLAND_DISPLAY") != nullptr && std::getenv("XDG_RUNTIME_DIR") != nullptr;
  }
#endif
  return true;
}

// SDL's drivers in the order to try: under a Wayland session its own driver
// first, so that the window is the compositor's (sharp at any scale) rather
// than X11's through Xwayland, which stays the fallback.
std::vector<std::string> drivers_to_try() {
  std::vector<std::string> drivers;
  const int count = SDL_GetNumVideoDrivers();
  drivers.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) drivers.emplace_back(SDL_GetVideoDriver(i));
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') {
    std::stable_partition(drivers.begin(), drivers.end(),
                          [](const std::string& driver) { return driver == "wayland"; });
  }
  return drivers;
}

// Why a driver failed, with the display it was to use.
std::string failure(std::string_view driver) {
  std::string reason = SDL_GetError();
  const char* variable = driver == "x11"       ? "DISPLAY"
                         : driver == "wayland" ? "WAYLAND_DISPLAY"
                                               : nullptr;
  if (driver == "wayland" && std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    reason += " (XDG_RUNTIME_DIR is not set)";
  } else if (const char* display = variable ? std::getenv(variable) : nullptr) {
    reason += std::string(" (") + variable + "=" + display + ")";
  }
  return reason;
}

// Starts SDL's video on the driver the user named, or on the first that can
// show a window; the reason when none can.
// Why SDL's Wayland driver must not be started: SDL 2.26 takes a compositor without
// a seat and then fails on the window's first key or pointer (a crash).
std::optional<std::string> wayland_refusal() {
#if defined(__linux__)
  if (!wayland_compositor_has_seat()) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return std::string("the Wayland compositor has no seat for a window (WAYLAND_DISPLAY=") +
           (display != nullptr ? display : "") + ")";
  }
#endif
  return std::nullopt;
}

bool start_video(std::string& error, bool wayland_allowed) {
  // The window's X11 class and Wayland app id, which docks and task switchers match
  // with the desktop entry, glimtok.desktop; SDL 2 reads them from the environment
  // only, else takes the program's file name. A user's own stays.
  set_variable("SDL_VIDEO_X11_WMCLASS", Window::kAppId, false);
  set_variable("SDL_VIDEO_WAYLAND_WMCLASS", Window::kAppId, false);
  if (const char* named = std::getenv("SDL_VIDEODRIVER")) {
    // Where there is a compositor to ask; else SDL's own reason says what is missing.
    if (std::string_view(named) == "wayland" && may_show_a_window(named)) {
      if (auto refusal = wayland_refusal()) {
        error = *refusal;
        return false;
      }
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = failure(named);
    return false;
  }
  error.clear();
  for (const std::string& driver : drivers_to_try()) {
    if (!may_show_a_window(driver) || (driver == "wayland" && !wayland_allowed)) continue;
    if (driver == "wayland") {
      if (auto refusal = wayland_refusal()) {
        if (error.empty()) error = *refusal;
        continue;
      }
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    if (error.empty()) error = failure(driver);
  }
  if (error.empty()) error = "there is no display (DISPLAY and WAYLAND_DISPLAY are not set)";
  return false;
}

// The icon for the window's title bar and task switchers where the window system takes
// one from the window (X11; SDL 2 gives none to Wayland, which finds the desktop
// entry's by the app id).
void set_icon(SDL_Window* window) {
  constexpr int kIconSize = 48;
  machine::Picture icon = host::board_icon(kIconSize);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.rgb.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_RGB888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

bool is_xrgb(const SDL_Surface* surface) {
  const Uint32 format = surface->format->format;
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

WindowSize default_window_size(int desktop_width, int desktop_height) {
  const int multiple = std::max(
      1, std::min(desktop_width * 3 / 4 / kUnitWidth, desktop_height * 3 / 4 / kUnitHeight));
  return {kUnitWidth * multiple, kUnitHeight * multiple};
}

WindowSize window_size_on(std::optional<WindowSize> asked, int room_width, int room_height) {
  const bool known = room_width > 0 && room_height > 0;
  const WindowSize wanted = asked   ? *asked
                            : known ? default_window_size(room_width, room_height)
                                    : WindowSize{kUnitWidth, kUnitHeight};
  // In quarters of the width, which are thirds of the height.
  int step = std::min(wanted.width / 4, wanted.height / 3);
  if (known) step = std::min({step, room_width / 4, room_height / 3});
  step = std::max(step, kUnitWidth / 4);
  return {4 * step, 3 * step};
}

std::unique_ptr<Window> Window::open(const WindowPlacement& placement, std::string& error) {
  // Without this SDL backs the window's surface with a GPU renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const QuietStandardError quiet;
  const AsciiComposeTable compose_table(std::getenv("HOME"));
  const NoBusLaunched no_bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                             std::getenv("XDG_RUNTIME_DIR"));
  // A Wayland window that cannot draw (no EGL for its renderer) gives way to
  // X11's, through Xwayland, unless the user named the driver.
  std::string wayland_error;
  for (const bool wayland_allowed : {true, false}) {
    if (!start_video(error, wayland_allowed)) break;
    const bool on_wayland = std::string_view(SDL_GetCurrentVideoDriver()) == "wayland";
    if (auto window = create(placement, error)) return window;
    if (!on_wayland || std::getenv("SDL_VIDEODRIVER") != nullptr) return nullptr;
    wayland_error = error;
  }
  if (!wayland_error.empty()) error = "the Wayland window cannot draw: " + wayland_error;
  return nullptr;
}

std::unique_ptr<Window> Window::create(const WindowPlacement& placement, std::string& error) {
  // The desktop's work area: the screen less its panels and docks.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop = {};
    usable = {0, 0, desktop.w, desktop.h};
  }
  WindowSize size = window_size_on(placement.size, usable.w, usable.h);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (placement.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) |
                       (placement.maximized ? SDL_WINDOW_MAXIMIZED : 0);
  SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        size.width, size.height, flags);
  if (window == nullptr) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  watch_for_window_destruction(window);
  SDL_SetWindowMinimumSize(window, kUnitWidth, kUnitHeight);
  // The frame is known once the window manager has framed the shown window: the
  // picture then takes what the work area leaves beside it, centred there.
  FrameBorders frame;
  // SDL reads the frame's extents from the window manager's note of them, an event.
  SDL_PumpEvents();
  if (!placement.fullscreen && !placement.maximized && usable.w > 0 && usable.h > 0 &&
      SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0) {
    const int room_width = usable.w - frame.left - frame.right;
    const int room_height = usable.h - frame.top - frame.bottom;
    const WindowSize fitted = window_size_on(size, room_width, room_height);
    if (fitted != size) SDL_SetWindowSize(window, fitted.width, fitted.height);
    size = fitted;
    SDL_SetWindowPosition(window, usable.x + frame.left + std::max(0, room_width - size.width) / 2,
                          usable.y + frame.top + std::max(0, room_height - size.height) / 2);
  }
  set_icon(window);
  // A Wayland window has no surface of its own in SDL 2, and SDL's stand-in
  // for one is only as large as the window in points, not in pixels: there
  // the picture goes through a texture as large as the window's pixels.
  SDL_Renderer* renderer = nullptr;
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "wayland") {
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
      error = SDL_GetError();
      SDL_DestroyWindow(window);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
  }
  SDL_StartTextInput();
  return std::unique_ptr<Window>(new Window(window, renderer, size));
}

Window::~Window() {
  // Hidden, not destroyed: SDL 2.26 sends wake-ups to the window on an X
  // connection of its own, and one still on its way when the window is
  // destroyed comes back as an error that Xlib's default handler reports by
  // ending the process with status 1. The window goes with the process.
  SDL_HideWindow(window_);
  if (hand_ != nullptr) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(hand_);
  }
}

void Window::present(const machine::Picture& picture) {
  if (renderer_ != nullptr) {
    present_through_texture(picture);
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  if (surface != surface_ || lost_ || exposed_) {
    // Only as much of the surface as the window really has is seen.
    DrawableSize shown{surface->w, surface->h};
    if (const auto real = size_on_display_server(window_)) {
      shown = {std::clamp(real->width, 1, surface->w), std::clamp(real->height, 1, surface->h)};
    }
    if (surface != surface_ || lost_ || shown.width != shown_.width ||
        shown.height != shown_.height) {
      scaler_.forget();
    }
    surface_ = surface;
    shown_ = shown;
  }
  lost_ = false;

  const bool direct = is_xrgb(surface);
  // A surface that cannot be locked keeps the last picture; the next present draws it all.
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    lost_ = true;
    return;
  }
  host::Target target{static_cast<std::uint32_t*>(surface->pixels), shown_.width, shown_.height,
                      surface->pitch / 4};
  if (!direct) {
    staging_.resize(static_cast<std::size_t>(shown_.width) * shown_.height);
    target = {staging_.data(), shown_.width, shown_.height, shown_.width};
  }
  const host::RowSpan rows = scaler_.scale(picture, target);
  bool drawn = true;
  if (!direct && !rows.empty()) {
    drawn = 0 ==
            SDL_ConvertPixels(shown_.width, rows.end - rows.first, SDL_PIXELFORMAT_RGB888,
                              staging_.data() + static_cast<std::size_t>(rows.first) * shown_.width,
                              shown_.width * 4, surface->format->format,
                              static_cast<Uint8*>(surface->pixels) +
                                  static_cast<std::size_t>(rows.first) * surface->pitch,
                              surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!drawn) {
    lost_ = true;
    return;
  }

  int sent = 0;
  if (exposed_) {
    sent = SDL_UpdateWindowSurface(window_);
  } else if (!rows.empty()) {
    const SDL_Rect changed{0, rows.first, shown_.width, rows.end - rows.first};
    sent = SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
  }
  // What did not reach the screen goes whole with the next present; until then
  // the window shows what it showed.
  exposed_ = sent != 0;
}

void Window::present_through_texture(const machine::Picture& picture) {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) {
    return;
  }
  if (texture_ == nullptr || width != texture_width_ || height != texture_height_ || lost_) {
    if (texture_ != nullptr && (width != texture_width_ || height != texture_height_)) {
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
    }
    if (texture_ == nullptr) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   width, height);
    }
    if (texture_ == nullptr) return;
    texture_width_ = width;
    texture_height_ = height;
    scaler_.forget();
  }
  lost_ = false;
  staging_.resize(static_cast<std::size_t>(width) * height);
  const host::RowSpan rows = scaler_.scale(picture, {staging_.data(), width, height, width});
  if (rows.empty() && !exposed_) return;
  if (!rows.empty()) {
    const SDL_Rect changed{0, rows.first, width, rows.end - rows.first};
    if (SDL_UpdateTexture(texture_, &changed,
                          staging_.data() + static_cast<std::size_t>(rows.first) * width,
                          width * 4) != 0) {
      lost_ = true;
      return;
    }
  }
  // What was presented before is gone from the back buffer: the whole texture goes each time.
  // A copy that fails leaves the last picture on screen until the next present.
  exposed_ = SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0;
  if (exposed_) return;
  SDL_RenderPresent(renderer_);  // SDL 2 gives no result for this one
}

bool Window::fills_the_screen(WindowSize size) const {
  SDL_DisplayMode screen{};
  if (SDL_GetDesktopDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) {
    return false;
  }
  return size.width >= screen.w && size.height >= screen.h;
}

std::optional<std::string> Window::toggle_fullscreen() {
  const bool fullscreen = is_fullscreen();
  if (SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    return SDL_GetError();
  }
  lost_ = true;
  return std::nullopt;
}

bool Window::is_fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool Window::is_maximized() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
}

void Window::show_saved(const std::string& name) {
  if (!ended_) SDL_SetWindowTitle(window_, (kTitle + std::string(" - saved ") + name).c_str());
}

void Window::show_ended() {
  ended_ = true;
  SDL_SetWindowTitle(window_, kEndedTitle);
}

void Window::show_note(const std::string& sentence) {
  if (ended_) return;
  noted_ = true;
  SDL_SetWindowTitle(window_, (kTitle + std::string(" - ") + sentence).c_str());
}

void Window::clear_note() {
  if (!noted_ || ended_) return;
  noted_ = false;
  SDL_SetWindowTitle(window_, kTitle);
}

std::optional<host::PicturePoint> Window::picture_point(int x, int y, int picture_width,
                                                        int picture_height) const {
  // Pointer events come in the window's coordinates, which on a high-DPI screen
  // are fewer than its pixels; the picture's box is in pixels.
  int points_wide = 0;
  int points_high = 0;
  SDL_GetWindowSize(window_, &points_wide, &points_high);
  int pixels_wide = shown_.width;
  int pixels_high = shown_.height;
  double scale_x = 1;
  double scale_y = 1;
  if (renderer_ != nullptr) {
    pixels_wide = texture_width_;
    pixels_high = texture_height_;
    if (points_wide > 0 && points_high > 0) {
      scale_x = static_cast<double>(pixels_wide) / points_wide;
      scale_y = static_cast<double>(pixels_high) / points_high;
    }
  } else if (surface_ != nullptr && points_wide > 0 && points_high > 0) {
    scale_x = static_cast<double>(surface_->w) / points_wide;
    scale_y = static_cast<double>(surface_->h) / points_high;
  }
  return host::picture_point(host::letterbox(pixels_wide, pixels_high), (x + 0.5) * scale_x,
                             (y + 0.5) * scale_y, picture_width, picture_height);
}

void Window::show_hand(bool hand) {
  if (hand == showing_hand_) return;
  if (hand && hand_ == nullptr) hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  // Without a hand cursor of the system's, the arrow stays.
  if (hand && hand_ == nullptr) return;
  showing_hand_ = hand;
  SDL_SetCursor(hand ? hand_ : SDL_GetDefaultCursor());
}

}  // namespace glimtok::sdl
