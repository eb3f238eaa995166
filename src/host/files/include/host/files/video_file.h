#pragma once
// A video file with its sound, written through FFmpeg's libraries in the
// format that its name's extension asks for: .webm (VP9 and Opus), .mp4
// (H.264 and AAC) or .mkv (lossless FFV1 and FLAC). Pictures come with the
// moment they appear, on a clock of milliseconds, so that each is shown for
// exactly its time; the sound comes as 16-bit mono samples at the format's
// rate. The file is written beside its final name and put in place only when
// finished whole, so that a failure leaves no half-written video (nor spoils one
// that was there before).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace glimtok::files {

struct VideoSize {
  int width = 960;
  int height = 720;

  friend bool operator==(const VideoSize&, const VideoSize&) = default;
};

// The sizes a video may take: even, as the compressed formats' colour planes
// are half the size of the picture in each direction.
inline constexpr int kMinVideoSide = 16;
inline constexpr int kMaxVideoSide = 7680;

// "WxH" within the limits above; nothing for anything else.
std::optional<VideoSize> parse_video_size(std::string_view text);

// The extensions a video may have, for messages: ".webm, .mp4 or .mkv".
std::string_view video_extensions();

class VideoFile {
 public:
  // Checks the name's extension and creates the file beside it; why, when
  // either cannot be done (including a build without FFmpeg's libraries).
  static std::variant<std::unique_ptr<VideoFile>, std::string> create(
      const std::filesystem::path& path, VideoSize size);
  // Unfinished, it removes what it wrote.
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // The rate at which audio() takes samples.
  std::uint32_t sample_rate() const;
  // The picture shown from at_ms on, later than the one before: size.width x
  // size.height pixels, 0xXXRRGGBB, row by row.
  void picture(std::uint64_t at_ms, std::span<const std::uint32_t> pixels);
  // The next samples of the sound, from the start of the video on.
  void audio(std::span<const std::int16_t> samples);
  // Ends the video at end_ms (the last picture held until then) and puts the
  // file in place; the first failure otherwise, the file then removed.
  std::optional<std::string> finish(std::uint64_t end_ms);

  struct Encoding;

 private:
  explicit VideoFile(std::unique_ptr<Encoding> encoding);
  std::unique_ptr<Encoding> encoding_;
};

}  // namespace glimtok::files
