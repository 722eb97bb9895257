#pragma once

#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIView.h"

// The picker's frame accessors on views (points), and the bounce of a selection mark.
// Each setter keeps the other frame components (or the other centre coordinate). Main
// thread.
class ZVLayout {
 public:
  static double zvtz_left(const Ref<UIView>& view);
  static void setZvtz_left(const Ref<UIView>& view, double value);
  static double zvtz_top(const Ref<UIView>& view);
  static void setZvtz_top(const Ref<UIView>& view, double value);
  // The setters move the origin so that the right (bottom) edge lands on the value.
  static double zvtz_right(const Ref<UIView>& view);
  static void setZvtz_right(const Ref<UIView>& view, double value);
  static double zvtz_bottom(const Ref<UIView>& view);
  static void setZvtz_bottom(const Ref<UIView>& view, double value);
  static double zvtz_width(const Ref<UIView>& view);
  static void setZvtz_width(const Ref<UIView>& view, double value);
  static double zvtz_height(const Ref<UIView>& view);
  static void setZvtz_height(const Ref<UIView>& view, double value);
  static double zvtz_centerX(const Ref<UIView>& view);
  static void setZvtz_centerX(const Ref<UIView>& view, double value);
  static double zvtz_centerY(const Ref<UIView>& view);
  static void setZvtz_centerY(const Ref<UIView>& view, double value);
  static CGPoint zvtz_origin(const Ref<UIView>& view);
  static void setZvtz_origin(const Ref<UIView>& view, CGPoint value);
  static CGSize zvtz_size(const Ref<UIView>& view);
  static void setZvtz_size(const Ref<UIView>& view, CGSize value);

  // Scales the layer to a first and a second size (0.15 s each), then back to 1 (0.1 s),
  // each step from where the last left it: type 0 goes 1.15 then 0.92, type 1 0.5 then 1.15.
  // Another type, or no layer, does nothing.
  static void showOscillatoryAnimationWithLayer_type(const Ref<CALayer>& layer, long type);

 private:
  static void changeFrame(const Ref<UIView>& view, const std::function<void(CGRect&)>& change);
};
