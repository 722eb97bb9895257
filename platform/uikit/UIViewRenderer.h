// Draws view trees the way the screen shows them, from each layer as it shows at that instant:
// background, rounded corners, a cheap shadow, the content of the standard controls (text,
// images), the view's own drawRect:, clipping, opacity and transform, the subviews in order,
// the border on top. Main thread only (views are main-thread objects).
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
