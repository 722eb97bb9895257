#pragma once

#include <functional>

#include "platform/graphics/CGGeometry.h"
#include "platform/objc/NSObject.h"
#include "plugins/ui/NXNVAnimationOptions.h"

class UIView;

// A page transition between two views (or one view alone) on the system view animations,
// ease-out. The views end where they stood when it began; clearing puts them back there,
// hides and detaches again what was hidden or detached before, and stops what still runs.
// Releasing the object clears it. Main thread only.
class NXNVAnimation : public NSObject {
  OBJC_CLASS(NXNVAnimation, NSObject);

 public:
  using Completion = std::function<void(const Ref<NXNVAnimation>&)>;

  // Starts at once. Without a top view a cover becomes a slide-in and an uncover a slide-out.
  // `complete` runs once at the end, finished or not, unless the animation was cleared first.
  static Ref<NXNVAnimation> beginAnimationView_withOtherView_withOptions_withComplete(
      Ref<UIView> topView, Ref<UIView> bottomView, NXNVAnimationOptions options,
      Completion complete);
  ~NXNVAnimation() override;

  void start();
  void clearAnimation();

  const Ref<UIView>& topView() const { return topView_; }
  const Ref<UIView>& bottomView() const { return bottomView_; }
  const NXNVAnimationOptions& options() const { return options_; }
  CGRect finallyTPRect() const { return finallyTPRect_; }
  CGRect finallyBVRect() const { return finallyBVRect_; }
  // The black view a cover or uncover darkens the bottom view with; null for a slide.
  const Ref<UIView>& dimmingView() const { return dimmingView_; }

  // What the views were before the animation, for clearing.
  void setTopViewHidden(bool hidden) { topViewHidden_ = hidden; }
  void setBottomViewHidden(bool hidden) { bottomViewHidden_ = hidden; }
  void setTopViewInSuperview(bool inSuperview) { topViewInSuperview_ = inSuperview; }
  void setBottomViewInSuperview(bool inSuperview) { bottomViewInSuperview_ = inSuperview; }

 private:
  // The system's delay before a slide-in, taken off its duration.
  static constexpr double kSlideInLead = 0.08;
  static constexpr double kDimmedAlpha = 0.2;

  void startSlide();
  void startTwoViews();
  void finished();
  std::function<void(bool)> whenFinished();
  static void restore(const Ref<UIView>& view, CGRect frame, bool hidden, bool inSuperview);

  Ref<UIView> topView_;
  Ref<UIView> bottomView_;
  Ref<UIView> dimmingView_;
  NXNVAnimationOptions options_;
  Completion completionBlock_;
  CGRect finallyTPRect_{};
  CGRect finallyBVRect_{};
  bool topViewHidden_ = false;
  bool bottomViewHidden_ = false;
  // Unknown until told: views are left where they are.
  bool topViewInSuperview_ = true;
  bool bottomViewInSuperview_ = true;
};
