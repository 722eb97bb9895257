/*
 * Moves or fades views for window transitions and reports their end to registered delegates. run
 * maps the word to a family, puts an entering view at its start position without animation, then
 * animates to the end state. restore resets a view after a leaving transition. The delegate list
 * is separate from run: the caller reports an end through the two DidEnd methods, which reach only
 * delegates that are alive and tracked.
 */
#include "host/MVRCoreAnimation.h"

#include <algorithm>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRCoreAnimation) {}

namespace {
enum class Family { kNone, kFade, kSlide, kPop };

// Both words of a pair give the same family, since the direction comes from the `entering`
// argument of run. Unknown and empty words give kNone.
Family familyOf(const std::string& word) {
  if (word == "fade-in" || word == "fade-out") return Family::kFade;
  if (word == "slide-in-right" || word == "slide-out-right") return Family::kSlide;
  if (word == "pop-in" || word == "pop-out") return Family::kPop;
  return Family::kNone;
}

// The width a sideways transition travels: the container's, else the view's own.
double travel(const Ref<UIView>& view) {
  auto parent = view->superview();
  return parent != nullptr ? parent->bounds().size.width : view->bounds().size.width;
}
}  // namespace

Ref<MVRCoreAnimation> MVRCoreAnimation::Instance() {
  static const Ref<MVRCoreAnimation> instance = objc_new<MVRCoreAnimation>();
  return instance;
}

void MVRCoreAnimation::run(const Ref<UIView>& view, const std::string& word, double seconds,
                           bool entering, const Ref<UIView>& assign,
                           std::function<void(bool)> completion) {
  const Family family = familyOf(word);
  if (family == Family::kNone || view == nullptr) {
    // A zero-length empty animation lets the completion take the same route as in a real
    // transition, instead of being called from inside run.
    UIView::animateWithDuration_animations_completion(
        0, [] {}, std::move(completion));
    return;
  }
  // Taken before a fade sets the view to 0, so an entering view with alpha 0.8 ends at 0.8 and not
  // at 1.
  const double alpha = view->alpha();
  const CGAffineTransform aside = CGAffineTransformMakeTranslation(travel(view), 0);
  // In a container 390 wide, the moving view starts or ends at +390 and the assign window shifts
  // to -130.
  const CGAffineTransform assignAside = CGAffineTransformMakeTranslation(-travel(view) / 3, 0);
  if (entering) {
    UIView::performWithoutAnimation([&] {
      if (family == Family::kFade) view->setAlpha(0);
      if (family != Family::kFade) view->setTransform(aside);
    });
  }
  // An assign window equal to the moving view is left out, as both would set the same transform.
  const bool movesAssign = family == Family::kPop && assign != nullptr && assign != view;
  UIView::animateWithDuration_animations_completion(
      seconds,
      [&] {
        if (family == Family::kFade) view->setAlpha(entering ? alpha : 0);
        if (family != Family::kFade)
          view->setTransform(entering ? CGAffineTransformIdentity : aside);
        if (movesAssign) assign->setTransform(entering ? assignAside : CGAffineTransformIdentity);
      },
      [assign = movesAssign ? assign : nullptr, completion = std::move(completion)](bool done) {
        // After an entering pop the assign window still stands a third aside, so it is put back
        // here, before the caller's completion runs.
        if (assign != nullptr) assign->setTransform(CGAffineTransformIdentity);
        if (completion) completion(done);
      });
}

void MVRCoreAnimation::restore(const Ref<UIView>& view, double alpha) {
  if (view == nullptr) return;
  UIView::performWithoutAnimation([&] {
    view->setTransform(CGAffineTransformIdentity);
    view->setAlpha(alpha);
  });
}

void MVRCoreAnimation::trackDelegate(const Ref<NSObject>& delegate) {
  if (delegate == nullptr || isTracked(delegate)) return;
  // Adding is the moment when entries of dead delegates are cleared out, which keeps the list from
  // growing with them.
  std::erase_if(tracked_, [](const Tracked& entry) { return entry.delegate.expired(); });
  tracked_.push_back({delegate.get(), delegate});
}

void MVRCoreAnimation::unTrackDelegate(const NSObject* delegate) {
  // Compares addresses only, because weak references to an object under destruction can no longer
  // be locked.
  std::erase_if(tracked_, [delegate](const Tracked& entry) { return entry.address == delegate; });
}

bool MVRCoreAnimation::isTracked(const Ref<NSObject>& delegate) const {
  return std::ranges::any_of(tracked_, [&delegate](const Tracked& entry) {
    // The address alone is not enough: a new object may be allocated where a dead one stood.
    // Locking the weak reference tells them apart.
    return entry.address == delegate.get() && entry.delegate.lock() == delegate;
  });
}

MVRCoreAnimationDelegate* MVRCoreAnimation::trackedDelegate(const WeakRef<NSObject>& delegate,
                                                            Ref<NSObject>& keep) const {
  // The strong reference goes to the caller, whose `keep` must outlive its use of the raw pointer
  // returned here. An object without the delegate interface gives null through the cast.
  keep = delegate.lock();
  if (keep == nullptr || !isTracked(keep)) return nullptr;
  return dynamic_cast<MVRCoreAnimationDelegate*>(keep.get());
}

void MVRCoreAnimation::animationDidEnd(const WeakRef<NSObject>& delegate, const Ref<NSObject>& view,
                                       bool finished, const Json& context) const {
  Ref<NSObject> keep;
  if (auto* target = trackedDelegate(delegate, keep))
    target->animationDidEnd_finished_context(view, finished, context);
}

void MVRCoreAnimation::webViewAnimationDidEnd(const WeakRef<NSObject>& delegate,
                                              const std::string& webviewId,
                                              const std::string& viewUUID, bool finished,
                                              const Json& context) const {
  Ref<NSObject> keep;
  if (auto* target = trackedDelegate(delegate, keep))
    target->webViewAnimationDidEnd_viewUUID_finished_context(webviewId, viewUUID, finished,
                                                             context);
}
