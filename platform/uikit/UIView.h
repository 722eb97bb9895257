#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIViewContentMode.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIKitTypes.h"
#include "platform/uikit/UIResponder.h"

class UIWindow;
class UIViewController;
class UIGestureRecognizer;

using UIViewAutoresizing = unsigned long;
inline constexpr UIViewAutoresizing UIViewAutoresizingNone = 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1 << 1;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleRightMargin = 1 << 2;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleTopMargin = 1 << 3;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1 << 4;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleBottomMargin = 1 << 5;

using UIViewAnimationOptions = unsigned long;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveLinear = 3 << 16;

// A view: geometry (bounds, center and transform, kept by its layer), the view tree, the drawn
// properties of its layer, layout, hit-testing and conversion between any two views. The
// frame is derived from the center, the bounds size and the transform. Main thread only.
class UIView : public UIResponder {
  OBJC_CLASS(UIView, UIResponder);

  UIView();
  Ref<NSObject> init() override;
  virtual Ref<UIView> initWithFrame(CGRect frame);

  Ref<CALayer> layer() const { return layer_; }

  // The bounding box of the transformed bounds. Setting it with a transform in place moves
  // the center only (the device leaves that case undefined).
  CGRect frame() const;
  void setFrame(CGRect frame);
  CGRect bounds() const { return layer_->bounds(); }
  void setBounds(CGRect bounds);
  CGPoint center() const { return layer_->position(); }
  void setCenter(CGPoint center);
  // About the center.
  CGAffineTransform transform() const { return layer_->affineTransform(); }
  void setTransform(CGAffineTransform transform);

  Ref<UIView> superview() const { return superview_.lock(); }
  const std::vector<Ref<UIView>>& subviews() const { return subviews_; }
  // Moves the view here, in front of its new siblings. A null view, the view itself or one
  // of its ancestors is refused: the tree must stay a tree.
  void addSubview(const Ref<UIView>& view);
  // Refused like addSubview; an index past the end appends.
  void insertSubview_atIndex(const Ref<UIView>& view, long index);
  void bringSubviewToFront(const Ref<UIView>& view);
  void sendSubviewToBack(const Ref<UIView>& view);
  void removeFromSuperview();
  bool isDescendantOfView(const Ref<UIView>& view) const;
  // This view or the first descendant (depth first) with the tag.
  Ref<UIView> viewWithTag(long tag);
  // The window at the root of the tree, or null.
  Ref<UIWindow> window() const;

  bool isHidden() const { return layer_->isHidden(); }
  void setHidden(bool hidden) { layer_->setHidden(hidden); }
  // Clamped to 0...1.
  double alpha() const { return layer_->opacity(); }
  void setAlpha(double alpha);
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
  Ref<UIColor> backgroundColor() const { return layer_->backgroundColor(); }
  void setBackgroundColor(Ref<UIColor> color);
  UIViewContentMode contentMode() const { return contentMode_; }
  // A number outside the device's modes is ignored.
  void setContentMode(UIViewContentMode mode);
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(const std::string& label) { accessibilityLabel_ = label; }
  // The insets of the window the view is in; zero outside a window.
  virtual UIEdgeInsets safeAreaInsets() const;

  // Autoresizing: when this view's bounds size changes, each subview's flexible parts (margins,
  // width, height) share the change in proportion to their present sizes.
  UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool resizes) { autoresizesSubviews_ = resizes; }

  // Layout: marked views are laid out (layoutSubviews, then their subviews) by the pass at the
  // end of the run loop turn, or at once by layoutIfNeeded. Changing the bounds size or the
  // subviews marks the view.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  // The size the view would like within `size`; the base answers its present size.
  virtual CGSize sizeThatFits(CGSize size) const;
  // Takes the size that fits, keeping the frame's origin.
  void sizeToFit();

  // Drawing: the renderer sends drawRect: ("v@:{CGRect=...}") to views that answer it, with
  // the graphics context current. setNeedsDisplay marks the view for the next rendering.
  virtual void drawRect(CGRect rect);
  void setNeedsDisplay() { needsDisplay_ = true; }
  bool needsDisplay() const { return needsDisplay_; }
  void clearNeedsDisplay() { needsDisplay_ = false; }

  // Hit-testing as on the device: a hidden view, one with interaction off or alpha below 0.01,
  // and a point outside the view answer null; otherwise the front-most subview's hit, else
  // the view itself.
  virtual Ref<UIView> hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event);
  virtual bool pointInside_withEvent(CGPoint point, const Ref<UIEvent>& event) const;

  // Conversion between the bounds spaces of any two views (transforms included). A null view
  // stands for the window of this view; views in different trees meet in screen space (each
  // root window's frame places it on the screen).
  CGPoint convertPoint_toView(CGPoint point, const Ref<UIView>& view) const;
  CGPoint convertPoint_fromView(CGPoint point, const Ref<UIView>& view) const;
  // The bounding box of the converted corners.
  CGRect convertRect_toView(CGRect rect, const Ref<UIView>& view) const;
  CGRect convertRect_fromView(CGRect rect, const Ref<UIView>& view) const;
  CGPoint convertToScreen(CGPoint point) const;
  CGPoint convertFromScreen(CGPoint point) const;

  const std::vector<Ref<UIGestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }
  void addGestureRecognizer(const Ref<UIGestureRecognizer>& recognizer);
  void removeGestureRecognizer(const Ref<UIGestureRecognizer>& recognizer);

  // The controller whose view this is, then the superview.
  Ref<UIResponder> nextResponder() const override;
  Ref<UIViewController> viewController() const { return controller_.lock(); }
  void setViewController(const Ref<UIViewController>& controller) { controller_ = controller; }

  // Block animations. The model takes its final values at once; each animatable property the
  // block changes (frame, bounds, center, transform, alpha, background colour) runs a layer
  // animation from its present on-screen value, after `delay`, along the curve of `options`
  // or a spring. `completion` runs once on the main run loop when they end (finished NO
  // when one was removed or replaced first), after `delay + duration` when nothing changed,
  // on a later turn even for a zero duration. Negative or not finite times count as 0.
  static void animateWithDuration_delay_options_animations_completion(
      double duration, double delay, UIViewAnimationOptions options,
      const std::function<void()>& animations, std::function<void(bool)> completion);
  static void
  animateWithDuration_delay_usingSpringWithDamping_initialSpringVelocity_options_animations_completion(
      double duration, double delay, double damping, double velocity,
      UIViewAnimationOptions options, const std::function<void()>& animations,
      std::function<void(bool)> completion);
  static void animateWithDuration_animations_completion(double duration,
                                                        const std::function<void()>& animations,
                                                        std::function<void(bool)> completion);
  static void animateWithDuration_animations(double duration,
                                             const std::function<void()>& animations);
  // Changes inside `actions` take effect without animating, even within an animation block.
  static void performWithoutAnimation(const std::function<void()>& actions);

 private:
  void changeLayer(const char* key, const CAValue& value);
  void boundsSizeChanged(CGSize old);
  void autoresize(CGSize oldParentSize, CGSize newParentSize);
  void adopt(const Ref<UIView>& view, std::size_t index);
  CGPoint toSuperview(CGPoint point) const;
  CGPoint fromSuperview(CGPoint point) const;
  static void scheduleLayoutPass();

  Ref<CALayer> layer_;
  WeakRef<UIView> superview_;
  std::vector<Ref<UIView>> subviews_;
  WeakRef<UIViewController> controller_;
  std::vector<Ref<UIGestureRecognizer>> gestureRecognizers_;
  UIViewContentMode contentMode_ = 0;  // scale to fill
  long tag_ = 0;
  bool userInteractionEnabled_ = true;
  std::string accessibilityLabel_;
  UIViewAutoresizing autoresizingMask_ = UIViewAutoresizingNone;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = false;
  bool needsDisplay_ = true;
};
