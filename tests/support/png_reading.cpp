#include "support/png_reading.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace glimtok::testing {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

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
  png_read_update_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  bytes.resize(std::size_t(picture.width) * picture.height * 3);
  rows.resize(picture.height);
  for (int y = 0; y < picture.height; ++y) {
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
    picture.rgb.push_back(std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 |
                          bytes[i + 2]);
  }
  return picture;
}

}  // namespace glimtok::testing
