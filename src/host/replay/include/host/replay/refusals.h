#pragma once
// The carried images with one font and one driver damaged on request, so that
// registration refuses them as it would a corrupt image.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/carried_images.h"

namespace glimtok::replay {

class RefusedImages {
 public:
  // Throws std::invalid_argument for a name that is no report name.
  RefusedImages(CarriedImages images, const std::optional<std::string>& font_name,
                const std::optional<std::string>& driver_name);
  RefusedImages(const RefusedImages&) = delete;
  RefusedImages& operator=(const RefusedImages&) = delete;

  // Valid while this object lives: the damaged images are its own copies.
  const CarriedImages& images() const { return images_; }

 private:
  CarriedImages images_;
  std::vector<std::uint8_t> damaged_font_;
  std::vector<std::uint8_t> damaged_driver_;
};

}  // namespace glimtok::replay
