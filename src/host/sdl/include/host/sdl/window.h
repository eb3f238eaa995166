#pragma once
// The window that shows the adapter's picture: its own scaling into the
// window's surface, no GPU renderer; on Wayland, where SDL 2 gives a window
// no surface, into a texture as large as the window's pixels.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/picture/scaler.h"
#include "host/sdl/drawable_size.h"
#include "machine/display.h"

struct SDL_Cursor;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace glimtok::sdl {

// The window's smallest size, and the step of its default sizes: 320x200 at 4:3.
inline constexpr int kWindowUnitWidth = 320;
inline constexpr int kWindowUnitHeight = 240;

struct WindowSize {
  int width;
  int height;

  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
// The largest whole multiple of 320x240 within three quarters of the desktop.
WindowSize default_window_size(int desktop_width, int desktop_height);
// The size the window's picture opens with: the one asked for (a kept size,
// --scale) or else the default, always at 4:3 (the largest 4:3 size within the one
// asked for) and within the room that the desktop's work area leaves beside the
// window's frame, so that the whole window is on the screen and a damaged setting
// cannot ask for a picture of gigabytes; never below 320x240. A room of unknown
// size (0x0) bounds nothing.
WindowSize window_size_on(std::optional<WindowSize> asked, int room_width, int room_height);

// The room for the picture in a work area, beside a frame of these sizes.
struct FrameBorders {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// How the window first appears.
struct WindowPlacement {
  std::optional<WindowSize> size;  // the default size when nothing is asked for
  bool fullscreen = false;
  bool maximized = false;
};

class Window {
 public:
  static constexpr const char* kTitle = "Glim-Tok";
  // The window class and app id: the desktop entry's name, glimtok.desktop.
  static constexpr const char* kAppId = "glimtok";
  static constexpr const char* kEndedTitle = "Glim-Tok (ended)";

  // Starts SDL's video and opens the window; nothing, with the reason in
  // `error`, when there is no display to open it on.
  static std::unique_ptr<Window> open(const WindowPlacement& placement, std::string& error);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // Shows the picture, redrawing only the rows that changed since the last.
  void present(const machine::Picture& picture);
  // Whether the window needs a present even with an unchanged picture.
  bool needs_present() const { return lost_ || exposed_; }
  // The window's size changed: everything is drawn again.
  void size_changed() { lost_ = true; }
  // The window system lost what was shown: it is sent again.
  void exposed() { exposed_ = true; }
  // The compositor placed the window (a configure): on Wayland its frame, drawn by
  // libdecor on surfaces of their own, shows only with the window's next commit.
  void placed() {
    if (renderer_ != nullptr) exposed_ = true;
  }
  // Into fullscreen or out of it; why not, when the window system refused.
  std::optional<std::string> toggle_fullscreen();
  bool is_fullscreen() const;
  bool is_maximized() const;
  // The size it was opened with, which it has again outside fullscreen.
  WindowSize opened_size() const { return opened_size_; }
  // Whether a window of this size covers the whole screen it is on.
  bool fills_the_screen(WindowSize size) const;
  // The title says that the game is over.
  void show_ended();
  // The title names the picture just saved, until the game ends; then it says that.
  void show_saved(const std::string& name);
  // The title says why a key was refused, until clear_note.
  void show_note(const std::string& sentence);
  void clear_note();

  // Where a point of the window, in SDL's window coordinates, falls on a picture
  // of the given size as the last present showed it; nothing in the black around.
  std::optional<host::PicturePoint> picture_point(int x, int y, int picture_width,
                                                  int picture_height) const;
  // The pointer's shape: a hand over something that a click types, else the arrow.
  void show_hand(bool hand);

 private:
  Window(SDL_Window* window, SDL_Renderer* renderer, WindowSize opened_size)
      : window_(window), renderer_(renderer), opened_size_(opened_size) {}
  // Opens the window on the video driver started.
  static std::unique_ptr<Window> create(const WindowPlacement& placement, std::string& error);
  void present_through_texture(const machine::Picture& picture);

  SDL_Window* window_;
  SDL_Renderer* renderer_;  // only where the window has no surface of its own
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
  WindowSize opened_size_;
  host::Scaler scaler_;
  // For a surface whose format is not 0xXXRRGGBB, and the texture's pixels.
  std::vector<std::uint32_t> staging_;
  SDL_Surface* surface_ = nullptr;
  // The part of the surface that the window shows: all of it, but where SDL
  // believes in a size the window does not have.
  DrawableSize shown_{0, 0};
  bool lost_ = true;
  bool exposed_ = false;
  bool ended_ = false;
  bool noted_ = false;
  SDL_Cursor* hand_ = nullptr;
  bool showing_hand_ = false;
};

}  // namespace glimtok::sdl
