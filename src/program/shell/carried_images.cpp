#include "shell/carried_images.h"

#include "graphics/stored_images.h"

namespace glimtok {
namespace {
// Built on first use: the images are defined in another translation unit.
CarriedImages& carried() {
  static CarriedImages images = ProgramImages();
  return images;
}
}  // namespace

CarriedImages ProgramImages() {
  using namespace graphics::images;
  return {kGothicFont, kSansSerifFont, kSmallFont,  kTriplexFont, kAttDriver,
          kCgaDriver,  kEgaVgaDriver,  kHercDriver, kPc3270Driver};
}

const CarriedImages& Carried() {
  return carried();
}
void SetCarriedImages(const CarriedImages& images) {
  carried() = images;
}

}  // namespace glimtok
