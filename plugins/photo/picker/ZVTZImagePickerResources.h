#pragma once

#include <string>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

// The picker's resource bundle and texts. The stand-in ships its bundle artwork as drawings
// made on first use (any artwork of those names serves); "navi_back" is the application's own.
class ZVTZImagePickerResources {
 public:
  // The bundle's picture of that name, else the application's; null for an unknown name.
  // Each picture is drawn once and shared. Main thread.
  static Ref<UIImage> imageNamedFromMyBundle(const std::string& name);
  // The host's user text for the English text. Any thread.
  static std::string zvtz_localizedStringForKey(const std::string& key);
  // The text's bounding size in the font within `maxSize` (points, plain text).
  static CGSize tz_calculateSizeWithAttributes_maxSize(const std::string& text,
                                                       const Ref<UIFont>& font, CGSize maxSize);
  // A filled rounded rectangle of that size at the screen's scale.
  static Ref<UIImage> roundedImage(const Ref<UIColor>& color, CGSize size, double radius);
};
