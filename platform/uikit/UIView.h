#pragma once

#include <functional>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIKitTypes.h"
#include "platform/uikit/UIResponder.h"

class UIWindow;

// A headless view: geometry, the view tree and the visual properties that code reads back.
// The frame is derived from the center and the bounds size (there are no transforms).
class UIView : public UIResponder {
  OBJC_CLASS(UIView, UIResponder);

  Ref<NSObject> init() override;
  virtual Ref<UIView> initWithFrame(CGRect frame);

  CGRect frame() const;
  void setFrame(CGRect frame);
  CGRect bounds() const { return bounds_; }
  void setBounds(CGRect bounds) { bounds_ = bounds; }
  CGPoint center() const { return center_; }
  void setCenter(CGPoint center) { center_ = center; }

  Ref<UIView> superview() const { return superview_.lock(); }
  const std::vector<Ref<UIView>>& subviews() const { return subviews_; }
  // Moves the view here, in front of its new siblings. A null view, the view itself or one
  // of its ancestors is refused: the tree must stay a tree.
  void addSubview(const Ref<UIView>& view);
  void removeFromSuperview();
  bool isDescendantOfView(const Ref<UIView>& view) const;
  // This view or the first descendant (depth first) with the tag.
  Ref<UIView> viewWithTag(long tag);
  // The window at the root of the tree, or null.
  Ref<UIWindow> window() const;

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  // Clamped to 0...1.
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  Ref<UIColor> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(Ref<UIColor> color) { backgroundColor_ = std::move(color); }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  // The insets of the window the view is in; zero outside a window.
  virtual UIEdgeInsets safeAreaInsets() const;

  // Runs `animations` at once (the model takes its final values, as on the device) and
  // `completion` with YES on the main run loop once `duration` seconds of the run loop clock
  // have passed, on a later turn even for a zero duration.
  static void animateWithDuration_animations_completion(double duration,
                                                        const std::function<void()>& animations,
                                                        std::function<void(bool)> completion);
  static void animateWithDuration_animations(double duration,
                                             const std::function<void()>& animations);

 private:
  CGRect bounds_{};
  CGPoint center_{};
  WeakRef<UIView> superview_;
  std::vector<Ref<UIView>> subviews_;
  bool hidden_ = false;
  double alpha_ = 1;
  Ref<UIColor> backgroundColor_;
  long tag_ = 0;
};
