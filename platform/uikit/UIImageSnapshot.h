#pragma once

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIView.h"

// The host's image additions: a view's picture as the renderer draws it, and whether a
// picture is blank (every pixel white). Main thread (views are main-thread objects).
class UIImageSnapshot {
 public:
  // Which part of a picture the white test reads.
  enum Region : long { top = 0, bottom = 1, center = 2, whole = 3 };

  // The view and its subviews at the screen's scale, cut to `clipRect` (in the view's
  // bounds); null for a null or empty view or a rectangle outside it.
  static Ref<UIImage> screenshot_clipRect(const Ref<UIView>& view, CGRect clipRect);
  // Whether every pixel of the region (a third of the height for top, bottom and center; an
  // unknown region reads the whole) has red, green and blue at 250 or more. A null or
  // undecodable image is not white.
  static bool checkImageIsPureWhite_option(const Ref<UIImage>& image, long region);
  static bool checkImageIsPureWhite(const Ref<UIImage>& image) {
    return checkImageIsPureWhite_option(image, whole);
  }
};
