#pragma once

#include <string>

#include "platform/graphics/UIImage.h"

// The map SDK's own pictures ("AMap.bundle/images/redPin", the route node icons), looked up
// by their bundle path: a file the application ships at that path (with ".png") wins, else
// the picture is drawn by code. Each is made once per name. Main thread only.
class MAResourceImage {
 public:
  static Ref<UIImage> imageNamed(const std::string& name);
  // The application package the bundle paths are looked up in; empty for none.
  static void setBundleRoot(std::string root);
  static void resetForTesting();

 private:
  static Ref<UIImage> draw(const std::string& name);
};
