// glimtok-icopack: a Windows icon file (.ico) made of PNG images, one per size, as
// Windows takes them since Vista. The images are the icon drawer's, as they are.
// Usage: glimtok-icopack OUT.ico IMAGE.png...

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

std::uint32_t big_endian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1A, '\n'};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: glimtok-icopack OUT.ico IMAGE.png...\n", stderr);
    return 2;
  }
  std::vector<std::string> images;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The signature, then IHDR's length, type, width and height.
    bool png = bytes.size() > 24;
    for (std::size_t k = 0; png && k < kPngSignature.size(); ++k) {
      png = static_cast<unsigned char>(bytes[k]) == kPngSignature[k];
    }
    if (!png || bytes.compare(12, 4, "IHDR") != 0) {
      std::fprintf(stderr, "glimtok-icopack: %s is no PNG image\n", argv[i]);
      return 1;
    }
    images.push_back(std::move(bytes));
  }
  std::string out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon
  put16(out, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const std::string& image : images) {
    const std::uint32_t width = big_endian32(image, 16);
    const std::uint32_t height = big_endian32(image, 20);
    // 256 and more is written as 0.
    out += static_cast<char>(width >= 256 ? 0 : width);
    out += static_cast<char>(height >= 256 ? 0 : height);
    out += '\0';     // no palette
    out += '\0';     // reserved
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, static_cast<std::uint32_t>(image.size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(image.size());
  }
  for (const std::string& image : images) out += image;
  std::ofstream file(argv[1], std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "glimtok-icopack: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
