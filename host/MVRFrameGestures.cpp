/*
 * Turns touches on a window into notifications and into moving, closing or hiding it. The edge
 * drag runs from its handler through popGestureChanged(), which moves the frame, to
 * popGestureEnded(), which settles the outcome with the app window. Nothing is stored here: the
 * recognizers on a view show whether a gesture is already attached, and a tag finds the mask
 * again. Handlers hold the frame weakly and do nothing once it is gone.
 */
#include "host/MVRFrameGestures.h"

#include "host/MVRAppContext.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIScreenEdgePanGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"

namespace {
constexpr long kMaskTag = 0x6d61736b;  // "mask"
constexpr double kSlideBackSeconds = 0.2;

void post(const char* name, const Ref<MVRCoreAppFrame>& frame, const nlohmann::ordered_json& info) {
  NSNotificationCenter::defaultCenter().postNotificationName(name, frame, info);
}

bool hasPopGesture(const Ref<MVRCoreAppFrame>& frame) {
  for (const auto& recognizer : frame->gestureRecognizers()) {
    if (std::dynamic_pointer_cast<UIScreenEdgePanGestureRecognizer>(recognizer)) return true;
  }
  return false;
}
}  // namespace

void MVRFrameGestures::attachPopGesture(const Ref<MVRCoreAppFrame>& frame) {
  if (frame == nullptr || hasPopGesture(frame)) return;
  auto edge = objc_new<UIScreenEdgePanGestureRecognizer>();
  edge->setEdges(UIRectEdgeLeft);
  // The frame holds the recognizer and through it the handler, so a strong reference here would
  // form a cycle that keeps the frame alive.
  WeakRef<MVRCoreAppFrame> weak = frame;
  edge->addHandler([weak](const Ref<UIGestureRecognizer>& recognizer) {
    auto dragged = weak.lock();
    // The style is read at each event, so a later change of "popGesture" takes effect without
    // attaching again; "none" leaves the drag without effect.
    if (dragged != nullptr && dragged->popGesture() != "none")
      popGestureChanged(dragged, recognizer);
  });
  frame->addGestureRecognizer(edge);
}

void MVRFrameGestures::popGestureChanged(const Ref<MVRCoreAppFrame>& frame,
                                         const Ref<UIGestureRecognizer>& recognizer) {
  auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer);
  auto container = frame->superview();
  if (pan == nullptr || container == nullptr) return;
  // Measured in the container because the frame itself moves during the drag.
  const CGPoint finger = pan->locationInView(container);
  // A drag to the left counts as 0, so the window never moves past its resting place on that side.
  const double travelled = std::max(0.0, pan->translationInView(container).x);
  nlohmann::ordered_json info{{"x", finger.x}, {"y", finger.y}};
  switch (pan->state()) {
    case UIGestureRecognizerStateBegan:
      post(MVRCoreAppFramePopGestureStartNotificationKey, frame, info);
      break;
    case UIGestureRecognizerStateChanged:
      frame->setTransform(CGAffineTransformMakeTranslation(travelled, 0));
      post(MVRCoreAppFramePopGestureMoveNotificationKey, frame, info);
      break;
    case UIGestureRecognizerStateEnded:
    // A cancelled drag must be settled as well, or the frame would stay shifted where the finger
    // left it.
    case UIGestureRecognizerStateCancelled:
      popGestureEnded(frame, std::move(info), travelled);
      break;
    default:
      break;
  }
}

void MVRFrameGestures::popGestureEnded(const Ref<MVRCoreAppFrame>& frame,
                                       nlohmann::ordered_json info, double travelled) {
  // Exactly half is not enough: in a window 400 points wide, 200 slides back and 201 closes or
  // hides.
  const bool past = travelled > frame->bounds().size.width / 2;
  info["result"] = past ? frame->popGesture() : "cancel";
  // Posted before the window is closed or hidden, so observers hear the result first.
  post(MVRCoreAppFramePopGestureEndNotificationKey, frame, info);
  auto context = frame->appContext();
  if (!past || context == nullptr) {
    UIView::animateWithDuration_animations(
        kSlideBackSeconds, [&frame] { frame->setTransform(CGAffineTransformIdentity); });
    return;
  }
  // The shift is undone before closing or hiding, since a hidden frame that is shown again would
  // otherwise still stand aside.
  UIView::performWithoutAnimation([&frame] { frame->setTransform(CGAffineTransformIdentity); });
  const auto& window = context->appWindow();
  if (frame->popGesture() == "close") {
    // No animation is asked for, as the drag has already moved the window.
    window->closeFrame_withAnitype_withDuration(frame, "none", 0);
  } else {
    window->hideFrame_withAnitype_withDuration(frame, "none", 0);
  }
}

void MVRFrameGestures::setMask(const Ref<MVRCoreAppFrame>& frame, const Ref<UIColor>& color) {
  if (frame == nullptr) return;
  // The old mask goes first, so a frame has at most one and a null colour just removes it. The
  // search by tag can answer the frame itself, which must not be taken out of its container.
  if (auto old = frame->viewWithTag(kMaskTag); old != nullptr && old != frame)
    old->removeFromSuperview();
  if (color == nullptr) return;
  auto mask = objc_new<UIView>();
  mask->setTag(kMaskTag);
  mask->setFrame(frame->bounds());
  // Lets the mask follow the frame when it is resized, so that it goes on covering the page.
  mask->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  mask->setBackgroundColor(color);
  WeakRef<MVRCoreAppFrame> weak = frame;
  auto tap = objc_new<UITapGestureRecognizer>();
  tap->addHandler([weak](const Ref<UIGestureRecognizer>& recognizer) {
    auto masked = weak.lock();
    if (masked != nullptr && recognizer->state() == UIGestureRecognizerStateRecognized)
      post(MVRCoreAppFrameMaskClickNotificationKey, masked, nullptr);
  });
  mask->addGestureRecognizer(tap);
  // Added last, the mask lies above the subviews already there.
  frame->addSubview(mask);
}

void MVRFrameGestures::attachPullGesture(const Ref<MVRCoreAppFrame>& frame) {
  if (frame == nullptr) return;
  const auto& page = frame->webEngine()->webview();
  for (const auto& recognizer : page->gestureRecognizers()) {
    // A pan recognizer already on the page, subclasses included, counts as the one attached here;
    // a second would report each drag twice.
    if (std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer)) return;
  }
  auto pan = objc_new<UIPanGestureRecognizer>();
  WeakRef<MVRCoreAppFrame> weak = frame;
  pan->addHandler([weak](const Ref<UIGestureRecognizer>& recognizer) {
    auto dragged = weak.lock();
    auto drag = std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer);
    // Only a drag that ends normally is reported; moves and cancelled drags are ignored.
    if (dragged == nullptr || drag == nullptr || drag->state() != UIGestureRecognizerStateEnded)
      return;
    // The distance is passed on as measured, so an upward drag arrives as a negative number.
    dragged->pageDraggedDown(drag->translationInView(dragged).y);
  });
  page->addGestureRecognizer(pan);
}
