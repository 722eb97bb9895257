// One extra crop ratio: in crop mode the page's crop size reduced by its greatest common
// divisor, labelled "%d%@%d".
#pragma once

#include <optional>
#include <string>

#include "platform/objc/NSObject.h"
#include "plugins/photo/editor/kit/LFExtraAspectRatio.h"

class ZVScaleSizeModel : public NSObject, public LFExtraAspectRatio {
  OBJC_CLASS(ZVScaleSizeModel, NSObject);

  // width / gcd(width, height), height / gcd(width, height); a side below 1 comes back as it
  // is. The divisor is found directly: scanning down from the smaller side stalled the main
  // thread for coprime sides near 2^31.
  static int aspectWidth_height(int width, int height);
  static int aspectHeight_width(int width, int height);

  int zv_aspectWidth = 0;
  int zv_aspectHeight = 0;
  std::optional<std::string> zv_aspectDelimiter;
  bool zv_autoAspectRatio = false;

  int lf_aspectWidth() const override { return zv_aspectWidth; }
  int lf_aspectHeight() const override { return zv_aspectHeight; }
  std::optional<std::string> lf_aspectDelimiter() const override { return zv_aspectDelimiter; }
  bool autoAspectRatio() const override { return zv_autoAspectRatio; }
};
