/*
 * Decodes PNG files into packed pixels, shrinks enlarged pictures back to their source, and
 * collects text chunks by walking the raw bytes. ReadPng owns the file and the buffers, decode
 * fills them through libpng, and only after it succeeds are the bytes packed. Files that cannot be
 * decoded and blocks of mixed colour come back as nothing, while the text reader keeps what it
 * found before an incomplete chunk.
 */
#include "support/png_reading.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace glimtok::testing {
namespace {

// unique_ptr does not call this for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng requires that its error handler does not return. This one jumps back to the setjmp in
// decode without printing the message.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void quiet_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so everything that needs destroying lives
// outside the function that sets the jump.
bool decode(std::FILE* file, machine::Picture& picture, std::vector<png_byte>& bytes,
            std::vector<png_bytep>& rows) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &quiet_error, &quiet_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error further down returns to this setjmp with a non-zero value, so one branch cleans
  // up for both kinds of failure.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // Whatever was stored, hand it out as 8-bit RGB.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Must follow the conversions above and precede the reading, so that libpng delivers rows of
  // three bytes a pixel, as the buffers are sized.
  png_read_update_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  bytes.resize(std::size_t(picture.width) * picture.height * 3);
  rows.resize(picture.height);
  for (int y = 0; y < picture.height; ++y) {
    // The rows point into `bytes`, which must not be resized from here on.
    rows[y] = bytes.data() + std::size_t(y) * picture.width * 3;
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::optional<machine::Picture> ReadPng(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  machine::Picture picture;
  std::vector<png_byte> bytes;
  std::vector<png_bytep> rows;
  if (!decode(file.get(), picture, bytes, rows)) return std::nullopt;
  picture.rgb.reserve(std::size_t(picture.width) * picture.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    // Bytes 0x12, 0x34, 0x56 become 0x123456.
    picture.rgb.push_back(std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 |
                          bytes[i + 2]);
  }
  return picture;
}

std::optional<machine::Picture> FromBlocks(const machine::Picture& picture, int block_width,
                                           int block_height) {
  if (picture.width % block_width != 0 || picture.height % block_height != 0) return std::nullopt;
  machine::Picture source{picture.width / block_width, picture.height / block_height, {}};
  source.rgb.resize(static_cast<std::size_t>(source.width) * source.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Integer division finds the block's top left pixel: with blocks 4 wide, x = 6 gives 6 / 4 *
      // 4 = 4, and column 1 of the source.
      const std::uint32_t block_colour =
          picture.at(x / block_width * block_width, y / block_height * block_height);
      if (picture.at(x, y) != block_colour) return std::nullopt;
      source.rgb[static_cast<std::size_t>(y / block_height) * source.width + x / block_width] =
          block_colour;
    }
  }
  return source;
}

std::map<std::string, std::string> PngTexts(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::map<std::string, std::string> texts;
  // After the 8-byte signature: length, type, data and CRC for each chunk.
  std::size_t at = 8;
  // The 12 bytes are a chunk's length, type and CRC, 4 each, so an empty file ends the loop at
  // once.
  while (at + 12 <= bytes.size()) {
    std::size_t length = 0;
    // The length is stored high byte first: 0, 0, 1, 2 give 258.
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(bytes[at + i]);
    if (at + 12 + length > bytes.size()) break;
    const std::string type = bytes.substr(at + 4, 4);
    if (type == "tEXt") {
      const std::string data = bytes.substr(at + 8, length);
      const std::size_t zero = data.find('\0');
      // The first zero byte ends the keyword. A chunk without one is skipped, and a repeated
      // keyword keeps its last text.
      if (zero != std::string::npos) texts[data.substr(0, zero)] = data.substr(zero + 1);
    }
    at += 12 + length;
  }
  return texts;
}

}  // namespace glimtok::testing
