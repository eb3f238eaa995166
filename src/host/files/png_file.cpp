/*
 * Turns a picture into a PNG file. write_png() opens the file, lets encoding_of() choose between
 * palette indices and RGB, and builds the row and text pointers that libpng wants; encode() then
 * does the writing. Those pointers lead into the encoding's bytes and the caller's strings, so
 * both must stay unchanged until encode() returns.
 */
#include "host/files/png_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/system/system_files.h"
#include "host/system/utf8_path.h"

namespace glimtok::files {
namespace {

struct FileCloser {
  // Ignores the result of closing, so it serves the failure paths only; write_png() closes a good
  // file itself.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A screen shows at most 16 colours: stored as indices into a palette, it
// encodes several times faster than as RGB.
struct Encoding {
  int color_type = PNG_COLOR_TYPE_RGB;
  int channels = 3;
  std::vector<png_color> palette;
  std::vector<png_byte> bytes;
};

// Numbers the colours in the order they first appear and stores each pixel's number: pixels A, A,
// B, A give 0, 0, 1, 0 and the palette A, B. On false, `encoding` is left half filled.
bool index_colors(const machine::Picture& picture, Encoding& encoding) {
  std::vector<std::uint32_t> colors;
  encoding.bytes.resize(picture.rgb.size());
  std::size_t last = 0;
  for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
    const std::uint32_t pixel = picture.rgb[i];
    // A pixel equal to the one before it skips the search. The size test covers the first pixel,
    // when `colors` is still empty.
    if (last >= colors.size() || colors[last] != pixel) {
      last = std::find(colors.begin(), colors.end(), pixel) - colors.begin();
      if (last == colors.size()) {
        // Indices are single bytes, so 256 colours (0 to 255) fit and the next new one ends the
        // attempt.
        if (colors.size() == PNG_MAX_PALETTE_LENGTH) return false;
        colors.push_back(pixel);
      }
    }
    encoding.bytes[i] = static_cast<png_byte>(last);
  }
  for (std::uint32_t color : colors) {
    encoding.palette.push_back({static_cast<png_byte>(color >> 16),
                                static_cast<png_byte>(color >> 8), static_cast<png_byte>(color)});
  }
  encoding.color_type = PNG_COLOR_TYPE_PALETTE;
  encoding.channels = 1;
  return true;
}

Encoding encoding_of(const machine::Picture& picture) {
  Encoding encoding;
  if (index_colors(picture, encoding)) return encoding;
  // Drops what the failed attempt left and brings back the RGB defaults.
  encoding = {};
  encoding.bytes.resize(picture.rgb.size() * 3);
  png_byte* out = encoding.bytes.data();
  for (std::uint32_t pixel : picture.rgb) {
    *out++ = static_cast<png_byte>(pixel >> 16);
    *out++ = static_cast<png_byte>(pixel >> 8);
    *out++ = static_cast<png_byte>(pixel);
  }
  return encoding;
}

// Rows follow each other without padding: at width 320 in RGB, row 2 starts at byte 2 * 320 * 3 =
// 1920. The pointers go stale if `bytes` is resized.
std::vector<png_bytep> row_pointers(std::vector<png_byte>& bytes, int width, int height,
                                    int channels) {
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = bytes.data() + std::size_t(y) * width * channels;
  return rows;
}

// libpng's own handlers print on standard error, which is the program's; its
// errors still end in the longjmp that the callers set.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void quiet_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so everything that needs destroying lives
// outside the function that sets the jump.
bool encode(std::FILE* file, const machine::Picture& picture, const Encoding& encoding,
            std::vector<png_bytep>& rows, std::vector<png_text>& texts) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &quiet_error, &quiet_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 when first passed, so the work goes on below. An error inside libpng later
  // returns to this line with 1 and takes the cleanup branch.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // The pictures are flat colour: the fastest deflate, unfiltered, loses little here.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, picture.width, picture.height, 8, encoding.color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!encoding.palette.empty()) {
    png_set_PLTE(png, info, encoding.palette.data(), static_cast<int>(encoding.palette.size()));
  }
  if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  // Writes out the header, palette and texts, so all of them must be set before this call.
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const std::filesystem::path& path, const machine::Picture& picture,
               std::string* error, const std::vector<PngText>& texts) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = host::utf8_of(path) + ": " + why;
    return false;
  };
  File file(host::open_to_write(path));
  if (!file) return fail(std::strerror(errno));
  Encoding encoding = encoding_of(picture);
  std::vector<png_bytep> rows =
      row_pointers(encoding.bytes, picture.width, picture.height, encoding.channels);
  std::vector<png_text> chunks(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    // libpng's struct wants non-const pointers, though writing only reads the strings.
    chunks[i].key = const_cast<char*>(texts[i].first.c_str());
    chunks[i].text = const_cast<char*>(texts[i].second.c_str());
    chunks[i].text_length = texts[i].second.size();
  }
  // A failed write inside libpng leaves the system's reason in errno.
  errno = 0;
  if (!encode(file.get(), picture, encoding, rows, chunks)) {
    // An errno still 0 means that libpng itself gave up, not the system.
    return fail(errno != 0 ? std::strerror(errno) : "cannot encode the picture");
  }
  // Closing flushes the last buffered bytes, so a full disk may show only here. release() keeps
  // the File from closing a second time.
  if (std::fclose(file.release()) != 0) return fail(std::strerror(errno));
  return true;
}

}  // namespace glimtok::files
