#pragma once
// Writes font images as a C++ source file of constant byte arrays.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glimtok::fontconv {

struct NamedImage {
  std::string_view symbol;  // e.g. "kTriplexFont", as declared in carried_images.h
  std::vector<std::uint8_t> bytes;
};

std::string image_source(const std::vector<NamedImage>& images);

}  // namespace glimtok::fontconv
