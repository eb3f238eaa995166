/*
 * Turns a size such as "640x480" into a width and height, or nothing when either side fails its
 * checks.
 */
#include <charconv>

#include "host/files/video_file.h"

namespace glimtok::files {
namespace {

std::optional<int> side_of(std::string_view text) {
  int side = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
  // Digits must fill the whole side: "640x480x2" splits at its first x, and the height "480x2"
  // leaves "x2" unread, so it gives nothing.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (side < kMinVideoSide || side > kMaxVideoSide || side % 2 != 0) return std::nullopt;
  return side;
}

}  // namespace

std::optional<VideoSize> parse_video_size(std::string_view text) {
  const auto cross = text.find('x');
  if (cross == std::string_view::npos) return std::nullopt;
  const auto width = side_of(text.substr(0, cross));
  const auto height = side_of(text.substr(cross + 1));
  if (!width || !height) return std::nullopt;
  return VideoSize{*width, *height};
}

std::string_view video_extensions() {
  return ".webm, .mp4 or .mkv";
}

}  // namespace glimtok::files
