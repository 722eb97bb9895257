#pragma once

#include <string>

#include "platform/graphics/UIImage.h"

// The host's own images, named as "MorvaneApi.bundle/NAME". They are drawn by code and kept
// as PNG data, so the host ships no image files. Main thread only.
class MVRResourceBundle {
 public:
  static constexpr const char* kPrefix = "MorvaneApi.bundle/";
  static constexpr const char* kSelectedMark = "MorvaneApi.bundle/selected_barbutton";

  static bool isBundlePath(const std::string& path);
  // Null for a name the bundle does not hold.
  static Ref<UIImage> imageNamed(const std::string& path);
  // The selected mark's PNG: a check mark, 22 points square at 2 pixels a point.
  static const ImageBytes& selectedMarkPNG();
};
