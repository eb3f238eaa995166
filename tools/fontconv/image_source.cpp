#include "fontconv/image_source.h"

#include <cstdio>

namespace glimtok::fontconv {
namespace {

constexpr int kBytesPerLine = 16;

std::string byte_lines(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += i % kBytesPerLine == 0 ? "\n    " : " ";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X,", bytes[i]);
    out += hex;
  }
  return out;
}

}  // namespace

std::string image_source(const std::vector<NamedImage>& images) {
  std::string out =
      "// Generated at build time by glimtok-fontconv; do not edit.\n"
      "#include \"graphics/stored_images.h\"\n\n"
      "namespace glimtok::graphics::images {\n"
      "namespace {\n";
  for (const NamedImage& image : images) {
    out += "\nconstexpr std::uint8_t " + std::string(image.symbol) + "Bytes[] = {";
    out += byte_lines(image.bytes);
    out += "\n};\n";
  }
  out += "\n}  // namespace\n\n";
  for (const NamedImage& image : images) {
    const std::string symbol(image.symbol);
    out += "const std::span<const std::uint8_t> " + symbol + "{" + symbol + "Bytes};\n";
  }
  out += "\n}  // namespace glimtok::graphics::images\n";
  return out;
}

}  // namespace glimtok::fontconv
