#include "host/files/video_file.h"

// A build without FFmpeg's libraries: the replay tool refuses --video in one line.
namespace glimtok::files {

struct VideoFile::Encoding {};

std::variant<std::unique_ptr<VideoFile>, std::string> VideoFile::create(
    const std::filesystem::path&, VideoSize) {
  return "--video is not available: this build was made without FFmpeg's headers";
}

VideoFile::VideoFile(std::unique_ptr<Encoding> encoding) : encoding_(std::move(encoding)) {}
VideoFile::~VideoFile() = default;
std::uint32_t VideoFile::sample_rate() const {
  return 0;
}
void VideoFile::picture(std::uint64_t, std::span<const std::uint32_t>) {}
void VideoFile::audio(std::span<const std::int16_t>) {}
std::optional<std::string> VideoFile::finish(std::uint64_t) {
  return "no video";
}

}  // namespace glimtok::files
