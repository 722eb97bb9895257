// What the editor's tests share: a fresh main loop on the virtual clock, the asset service's
// hand-over state cleared after each test, and pictures in four coloured quarters so that a
// crop or a turn shows which part landed where.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/UIImage.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/support/ImageFixtures.h"

namespace editor_fixtures {

inline constexpr fixtures::Rgb kGreen{0, 255, 0};
inline constexpr fixtures::Rgb kYellow{255, 255, 0};

// Top-left red, top-right green, bottom-left blue, bottom-right yellow.
inline VipsImageRef quarters(int width, int height) {
  ImageCodec::start();
  std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      const bool bottom = y >= height / 2;
      const fixtures::Rgb& colour =
          bottom ? (right ? kYellow : fixtures::kBlue) : (right ? kGreen : fixtures::kRed);
      for (int band = 0; band < 3; ++band) {
        rgb[(static_cast<size_t>(y) * width + x) * 3 + band] =
            static_cast<std::uint8_t>(colour[band]);
      }
    }
  }
  return ImageCodec::adopt(
      vips_image_new_from_memory_copy(rgb.data(), rgb.size(), width, height, 3, VIPS_FORMAT_UCHAR));
}

inline Ref<UIImage> quartersImage(int width, int height) {
  return UIImage::imageWithPixels(quarters(width, height));
}

}  // namespace editor_fixtures

class EditorFixture : public UIKitFixture {
 protected:
  void TearDown() override {
    // Animations still running hold their views until they end.
    loop().runFor(2);
    auto manager = ZVTZImageManager::manager();
    manager->option = nullptr;
    manager->cropSuccessCallback = nullptr;
    manager->cropFailCallback = nullptr;
    manager->cropCancelCallback = nullptr;
    manager->originalEditImage = nullptr;
    UIKitFixture::TearDown();
  }
  // The asset service's option asking for a crop of this size.
  static void setCropOption(int width, int height, bool resize = false) {
    auto option = objc_new<NXGalleryOption>();
    option->crop = {{"width", width}, {"height", height}};
    option->cropWidth = width;
    option->cropHeight = height;
    option->resize = resize;
    ZVTZImageManager::manager()->option = option;
  }
};
