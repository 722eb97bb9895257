// Draws view trees the way the screen shows them: each view's background, its layer's rounded
// corners, cheap shadow and border, its own drawRect: content, clipping, opacity and
// transform, then its subviews in order. Main thread only (views are main-thread objects).
//
// Layer and drawing properties are read by selector ("layer", "cornerRadius", "drawRect:",
// ...), so every view or layer class that answers them takes part, as on the device.
#pragma once

#include <string>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIView.h"

class UIViewRenderer {
 public:
  // Every visible window, later ones on top, over black, at the screen's size and scale.
  static Ref<UIImage> imageOfScreen();
  // Writes the screen as PNG (the file replaced whole); false when it cannot.
  static bool writeScreenPNG(const std::string& path);
  // The view and its subviews in the view's own bounds, as on screen but without the view's
  // own position, transform and opacity; `scale` 0 is the screen's. Null for a null view or
  // an empty one.
  static Ref<UIImage> imageOfView(const Ref<UIView>& view, double scale = 0);
  // Draws the view as its superview would: the context is in the superview's bounds space.
  static void renderView(const Ref<UIView>& view, CGContextRef context);
};
