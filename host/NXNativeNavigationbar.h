#pragma once

#include "host/NXNativeView.h"

// A title bar a page puts at the top of a window: 44 points high across the window's width,
// whatever position its styles give. Styles: "titleText", "titleColor" (default black),
// "backgroundColor" (default white); its draw items show over the background, the title on
// top, centred.
class NXNativeNavigationbar : public NXNativeView {
  OBJC_CLASS(NXNativeNavigationbar, NXNativeView);

 public:
  static constexpr double kHeight = 44;

  void setStyles(const nlohmann::ordered_json& styles) override;
  void drawRect(CGRect rect) override;
};
