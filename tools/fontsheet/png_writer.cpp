/*
 * Streams a picture through libpng one row at a time, so a single row buffer is enough. libpng
 * reports errors by jumping back to the setjmp point, which shapes the order of the code: objects
 * with destructors are created before it.
 */
#include "fontsheet/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace glimtok::fontsheet {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool write_png(const std::string& path, const machine::Picture& picture) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    std::perror(path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Also covers a failed png, since info is null then; destroying a null struct does nothing.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Must stand above setjmp, as a jump past its destructor would be undefined.
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fprintf(stderr, "%s: cannot write the PNG\n", path.c_str());
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t rgb = picture.at(x, y);
      // Pixels are packed as 0xRRGGBB: 0x55FFFF is stored as 55, FF, FF.
      row[x * 3] = static_cast<png_byte>(rgb >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(rgb);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing brings out late write errors, as the deleter drops the result of fclose.
  return std::fflush(file.get()) == 0;
}

}  // namespace glimtok::fontsheet
