#pragma once
// The run as --video writes it: each picture from the moment a window would
// present it until the next, the text cursor blinking as the window blinks it,
// scaled sharp into the video's 4:3 frame, with the speaker's sound; the last
// screen held for two seconds.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/files/speaker_wave.h"
#include "host/files/video_file.h"
#include "host/picture/cursor_blink.h"
#include "host/picture/scaler.h"
#include "host/replay/replay.h"
#include "machine/display.h"
#include "machine/video.h"

namespace glimtok::replay {

inline constexpr std::uint64_t kVideoHoldMs = 2000;

class VideoRecord {
 public:
  // Why, when the file cannot be made (its name's extension, its folder).
  static std::variant<std::unique_ptr<VideoRecord>, std::string> open(
      const std::filesystem::path& path, files::VideoSize size);

  void present(std::uint64_t virtual_ms, const machine::VideoMemory& video);
  void speaker(const SpeakerEvent& event);
  // The final screen, held; the failure that spoilt the video, if any (the file is then gone).
  std::optional<std::string> finish(const Snapshot& final_screen);

 private:
  explicit VideoRecord(std::unique_ptr<files::VideoFile> file, files::VideoSize size);
  // Shows the screen waiting to be shown from its moment until end_ms.
  void show_until(std::uint64_t end_ms);

  std::unique_ptr<files::VideoFile> file_;
  files::VideoSize size_;
  files::SpeakerWave wave_;
  host::Scaler scaler_;
  std::vector<std::uint32_t> frame_;
  // The window's blink, counted from the run's start.
  host::CursorBlink blink_{host::CursorBlink::Clock::time_point{}};
  // The screen last presented and since when: shown once a later moment comes,
  // so that of two at one moment only the later is.
  std::optional<machine::VideoMemory> waiting_;
  std::uint64_t waiting_ms_ = 0;
  machine::Picture picture_;
  machine::Picture shown_;
  bool any_shown_ = false;
};

}  // namespace glimtok::replay
