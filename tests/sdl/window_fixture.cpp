#include "window_fixture.h"

namespace glimtok::sdl {

// The screen that waits for the key after the script.
machine::VideoMemory screen_after(std::string_view script) {
  return glimtok::testing::ScreenAfter(script);
}

// The screen at the start of the program's last delay in the script.
machine::VideoMemory screen_in_last_delay(std::string_view script) {
  const replay::ReplayResult result = RunScript(script);
  for (auto it = result.snapshots.rbegin(); it != result.snapshots.rend(); ++it) {
    if (it->kind == replay::SnapshotKind::Delay) return it->video;
  }
  ADD_FAILURE() << "no delay in " << script;
  return {};
}

// Source pixels the window shows in another colour at their centres, plus
// window pixels outside the 4:3 picture that are not black.
int wrong_pixels(const XwdImage& window, const machine::Picture& picture) {
  const host::Rect area = host::letterbox(window.width, window.height);
  const machine::Picture shown = sampled_picture(window, picture.width, picture.height);
  int wrong = 0;
  for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
    if (shown.rgb[i] != picture.rgb[i]) ++wrong;
  }
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const bool inside =
          x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
      if (!inside && window.at(x, y) != 0) ++wrong;
    }
  }
  return wrong;
}

// The source picture of the given size as the window shows it, taken at the
// centre of each source pixel.
machine::Picture sampled_picture(const XwdImage& window, int width, int height) {
  const host::Rect area = host::letterbox(window.width, window.height);
  machine::Picture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.rgb.push_back(window.at(area.x + (2 * x + 1) * area.width / (2 * width),
                                      area.y + (2 * y + 1) * area.height / (2 * height)));
    }
  }
  return picture;
}

// Asks a window to close, as a window manager's close button does.
void request_close(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) throw std::runtime_error("cannot reach " + display_name);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

// Destroys a window from a client of its own, as a hostile or confused program may.
void destroy_window(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) throw std::runtime_error("cannot reach " + display_name);
  XDestroyWindow(display, window);
  XSync(display, False);
  XCloseDisplay(display);
}

Capture captured_audio(const std::string& path) {
  const std::string bytes = ReadFile(path);
  Capture capture;
  capture.stream.resize(bytes.size() / 2);
  // A muted game opens no device, and its driver writes no file: nothing to copy.
  if (!capture.stream.empty()) {
    std::memcpy(capture.stream.data(), bytes.data(), capture.stream.size() * 2);
  }
  for (const auto& run : glimtok::testing::runs_of(capture.stream)) {
    if (run.sounding || !capture.runs.empty()) capture.runs.push_back(run);
  }
  return capture;
}

Environment disk_audio(const std::string& path) {
  return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", path}, {"SDL_DISKAUDIODELAY", "3"}};
}

// The three clicks of the match 1, A, D, I, each a click and the silence after it.
void expect_three_clicks(const Capture& audio) {
  ASSERT_GE(audio.runs.size(), 6u);
  for (std::size_t click : {0u, 2u, 4u}) {
    EXPECT_TRUE(audio.runs[click].sounding);
    if (elapsed_time_checked()) {
      EXPECT_NEAR(audio.runs[click].length, kClickSamples, kMillisecondSamples)
          << "click " << click / 2 + 1;
    }
  }
}

ThreadCpu thread_cpu(pid_t pid, pid_t thread) {
  const std::filesystem::path task =
      std::filesystem::path("/proc") / std::to_string(pid) / "task" / std::to_string(thread);
  const std::string stat = ReadFile(task / "stat");
  // The fields after the command's name, which is in parentheses and may hold spaces:
  // the state is the first of them, utime the 12th and stime the 13th.
  std::istringstream rest(stat.substr(stat.rfind(')') + 1));
  std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
  ThreadCpu cpu;
  if (fields.size() < 13) {
    ADD_FAILURE() << "cannot read " << task / "stat";
    return cpu;
  }
  cpu.ticks = std::stoll(fields[11]) + std::stoll(fields[12]);
  std::istringstream schedstat(ReadFile(task / "schedstat"));
  long long ns = 0;
  if (schedstat >> ns) cpu.ns = ns;
  std::istringstream status(ReadFile(task / "status"));
  for (std::string line; std::getline(status, line);) {
    constexpr std::string_view kVoluntary = "voluntary_ctxt_switches:";
    if (line.starts_with(kVoluntary)) cpu.wakeups = std::stoll(line.substr(kVoluntary.size()));
  }
  return cpu;
}

Recording recording_in(const std::filesystem::path& path) {
  Recording recording{ReadFile(path), {}, {}};
  const auto parsed = host::parse_key_script(recording.text);
  if (const auto* error = std::get_if<host::ScriptError>(&parsed)) {
    ADD_FAILURE() << path << ": " << host::error_text(*error);
    return recording;
  }
  for (host::ScriptKey key : std::get<std::vector<host::ScriptKey>>(parsed)) {
    recording.waits_ms.push_back(key.wait_ms);
    key.wait_ms = 0;
    recording.keys.push_back(key);
  }
  return recording;
}

std::vector<host::ScriptKey> keys_of(std::string_view script) {
  return std::get<std::vector<host::ScriptKey>>(host::parse_key_script(script));
}

}  // namespace glimtok::sdl
