/*
 * Moves windows sideways, either as a timed animation of two windows or under the user's finger.
 * Both work through translation transforms and leave the layout frames alone, so a position is
 * always an offset from where the window rests. animate() resolves both descriptions into Sides,
 * runs them together, then hides or closes them and reports the end. drag() installs a pan
 * recogniser whose handler shares one Drag record; dragChanged follows the finger, and dragEnded
 * settles the windows and reports the result.
 */
#include "host/MVRWindowMotion.h"

#include <algorithm>
#include <cmath>

#include "host/MVRAppWindow.h"
#include "host/MVRCoreAnimation.h"
#include "host/MVRPluginResult.h"
#include "host/NXPlugin.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIPanGestureRecognizer.h"

namespace {
using Json = nlohmann::ordered_json;
constexpr double kDefaultMilliseconds = 300;
constexpr double kSlideBackSeconds = 0.2;
// These numbers are the action argument sent to the listener's drag_view:doAction:.
constexpr long kDragShow = 2;
constexpr long kDragHide = 3;
constexpr long kDragClose = 4;

// Yields a JSON null for a missing key or a value that is not an object, so lookups can be nested
// without checks. The result is a reference into the dictionary, which must outlive it.
const Json& field(const Json& dict, const char* key) {
  static const Json none;
  if (!dict.is_object()) return none;
  auto found = dict.find(key);
  return found == dict.end() ? none : *found;
}

std::string text(const Json& value) {
  return value.is_string() ? value.get<std::string>() : "";
}

// A horizontal position: points, "Npx" or "N%" of `width`; none for anything else.
std::optional<double> position(const Json& value, double width) {
  if (value.is_number()) return value.get<double>();
  const std::string written = text(value);
  if (written.empty()) return std::nullopt;
  char* end = nullptr;
  const double number = std::strtod(written.c_str(), &end);
  const std::string unit(end);
  // Text with no leading number is refused, as is one too large for a double. With a width of 400,
  // "50%" gives 200, "-20px" gives -20 and "10em" gives none.
  if (end == written.c_str() || !std::isfinite(number)) return std::nullopt;
  if (unit == "%") return width * number / 100;
  if (unit.empty() || unit == "px") return number;
  return std::nullopt;
}

// One window's part in an animation; from and to are translations relative to its resting left
// edge, not positions in the container.
struct Side {
  Ref<MVRCoreAppFrame> frame;
  std::string id;
  std::string action;
  double from = 0;
  double to = 0;
};

Side sideOf(MVRAppWindow& window, const Json& described) {
  Side side;
  side.id = text(field(described, "view"));
  side.frame = window.getFrameByIDWithOutClosing(side.id);
  side.action = text(field(described, "action"));
  // An unknown window keeps its id and action, since the id is still reported when the animation
  // ends.
  if (side.frame == nullptr) return side;
  const double width = window.containerView()->bounds().size.width;
  // The frame's origin includes the current translation, so that is taken off to find the resting
  // edge. A window resting at 20 and shifted by 380 shows 400, and left is again 20; a "fromLeft"
  // of "100%" in a width of 400 then gives 380.
  const double left = side.frame->frame().origin.x - side.frame->transform().tx;
  const Json& styles = field(described, "styles");
  // A position that is missing or unreadable falls back to the resting edge, which makes the
  // offset 0.
  side.from = position(field(styles, "fromLeft"), width).value_or(left) - left;
  side.to = position(field(styles, "toLeft"), width).value_or(left) - left;
  return side;
}

// The motion has already been shown, so the window is hidden or closed with no animation of its
// own. Other actions leave it where it stopped.
void finish(MVRAppWindow& window, const Side& side) {
  if (side.frame == nullptr) return;
  if (side.action == "hide") {
    window.hideFrame_withAnitype_withDuration(side.frame, "none", 0);
  } else if (side.action == "close") {
    window.closeFrame_withAnitype_withDuration(side.frame, "none", 0);
  }
}

// The first plugin of the trigger window that takes drag ends.
Ref<NSObject> dragListener(const Ref<MVRCoreAppFrame>& trigger) {
  if (trigger == nullptr) return nullptr;
  SEL ended = sel_registerName("drag_view:doAction:");
  for (const auto& plugin : trigger->plugins()) {
    if (plugin->respondsToSelector(ended)) return plugin;
  }
  return nullptr;
}
}  // namespace

void MVRWindowMotion::animate(MVRAppWindow& window, const Json& first, const Json& follow,
                              const Ref<NSObject>& delegate, const Json& context) {
  std::vector<Side> sides{sideOf(window, first), sideOf(window, follow)};
  const Json& duration = field(first, "duration");
  // The duration comes from the first description alone and governs both windows; it is in
  // milliseconds, so the default becomes 0.3 seconds.
  const double seconds =
      (duration.is_number() ? duration.get<double>() : kDefaultMilliseconds) / 1000;
  for (const Side& side : sides) {
    if (side.frame == nullptr) continue;
    if (side.action == "show" && side.frame->superview() == nullptr) window.showFrame(side.frame);
    side.frame->setHidden(false);
    // The starting offset is set without animation, or the window would be seen travelling to its
    // start before the real motion.
    UIView::performWithoutAnimation(
        [&side] { side.frame->setTransform(CGAffineTransformMakeTranslation(side.from, 0)); });
  }
  WeakRef<MVRAppWindow> weakWindow = std::static_pointer_cast<MVRAppWindow>(window.self());
  WeakRef<NSObject> listener = delegate;
  UIView::animateWithDuration_animations_completion(
      std::max(seconds, 0.0),
      [&sides] {
        for (const Side& side : sides) {
          if (side.frame != nullptr)
            side.frame->setTransform(CGAffineTransformMakeTranslation(side.to, 0));
        }
      },
      [weakWindow, listener, sides, context](bool finished) {
        // The completion has its own copy of the sides, which keeps the frames alive until now. If
        // the window manager has gone, nothing is finished or reported.
        auto owner = weakWindow.lock();
        if (owner == nullptr) return;
        // Hiding and closing come before the report, and happen even when the animation was
        // interrupted.
        for (const Side& side : sides) finish(*owner, side);
        MVRCoreAnimation::Instance()->webViewAnimationDidEnd(listener, sides[0].id, sides[1].id,
                                                             finished, context);
      });
}

// State of one installed drag, shared by every call of its recogniser's handler. The references
// are weak because the frame owns the recogniser, so a strong one to the frame would keep it
// alive.
struct MVRWindowMotion::Drag {
  WeakRef<MVRAppWindow> window;
  WeakRef<MVRCoreAppFrame> frame;
  WeakRef<MVRCoreAppFrame> bind;
  WeakRef<MVRCoreAppFrame> trigger;
  std::string callbackId;
  double sign = -1;  // -1 pulled to the left, 1 to the right
  long action = kDragHide;
  double travelled = 0;
};

void MVRWindowMotion::drag(MVRAppWindow& window, const Json& windowID, const Json& options,
                           const Json& bind, const Json& trigger, const Json& callbackId) {
  auto frame = window.getFrameByIDWithOutClosing(text(windowID));
  // Only the dragged window is required; without a bound or trigger window the drag still works.
  if (frame == nullptr) return;
  auto state = std::make_shared<Drag>();
  state->window = std::static_pointer_cast<MVRAppWindow>(window.self());
  state->frame = frame;
  state->bind = window.getFrameByIDWithOutClosing(text(bind));
  state->trigger = window.getFrameByID(text(trigger));
  state->callbackId = text(callbackId);
  state->sign = text(field(options, "direction")) == "right" ? 1 : -1;
  const std::string action = text(field(options, "action"));
  state->action = action == "close" ? kDragClose : action == "show" ? kDragShow : kDragHide;
  const auto recognizers = frame->gestureRecognizers();  // a copy: the loop removes from it
  for (const auto& recognizer : recognizers) {
    // Only recognisers of exactly this class are removed, so a new drag replaces the earlier one
    // while those of derived classes stay.
    if (std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer) != nullptr &&
        recognizer->isMemberOfClass(UIPanGestureRecognizer::class_()))
      frame->removeGestureRecognizer(recognizer);
  }
  auto pan = objc_new<UIPanGestureRecognizer>();
  pan->addHandler(
      [state](const Ref<UIGestureRecognizer>& recognizer) { dragChanged(state, recognizer); });
  frame->addGestureRecognizer(pan);
}

void MVRWindowMotion::dragChanged(const std::shared_ptr<Drag>& drag,
                                  const Ref<UIGestureRecognizer>& recognizer) {
  auto frame = drag->frame.lock();
  auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer);
  if (frame == nullptr || pan == nullptr || frame->superview() == nullptr) return;
  const double width = frame->bounds().size.width;
  // Multiplying by the sign makes a pull in the chosen direction positive, and the clamp then
  // stops a pull the other way at 0. With a width of 400 and a sign of -1, a finger at -150 gives
  // 150 travelled and an offset of -150; one at 50 gives 0.
  const double along = pan->translationInView(frame->superview()).x * drag->sign;
  drag->travelled = std::clamp(along, 0.0, width);
  const double offset = drag->travelled * drag->sign;
  if (pan->state() == UIGestureRecognizerStateBegan ||
      pan->state() == UIGestureRecognizerStateChanged) {
    frame->setTransform(CGAffineTransformMakeTranslation(offset, 0));
    if (auto bind = drag->bind.lock()) {
      if (bind->superview() == nullptr) {
        if (auto owner = drag->window.lock()) owner->containerView()->addSubview(bind);
      }
      bind->setHidden(false);
      // The bound window stays one width behind, edge to edge with the dragged one: in the same
      // example it sits at -150 + 400 = 250.
      bind->setTransform(CGAffineTransformMakeTranslation(offset - drag->sign * width, 0));
    }
  } else if (pan->state() == UIGestureRecognizerStateEnded ||
             pan->state() == UIGestureRecognizerStateCancelled) {
    // A cancelled gesture is judged like a finished one. Exactly half the width does not count as
    // past: 200 of 400 slides back.
    dragEnded(drag, drag->travelled > width / 2);
  }
}

void MVRWindowMotion::dragEnded(const std::shared_ptr<Drag>& drag, bool past) {
  auto frame = drag->frame.lock();
  auto bind = drag->bind.lock();
  if (frame == nullptr) return;
  const double width = frame->bounds().size.width;
  // A short drag slides the window home and the bound one back out by a full width, and the
  // listener is not called.
  if (!past) {
    UIView::animateWithDuration_animations(kSlideBackSeconds, [&] {
      frame->setTransform(CGAffineTransformIdentity);
      if (bind != nullptr)
        bind->setTransform(CGAffineTransformMakeTranslation(-drag->sign * width, 0));
    });
  } else {
    // Both windows drop their offsets at once, so the listener gets them at their resting places
    // and decides what to do with them.
    UIView::performWithoutAnimation([&] {
      frame->setTransform(CGAffineTransformIdentity);
      if (bind != nullptr) bind->setTransform(CGAffineTransformIdentity);
    });
    auto trigger = drag->trigger.lock();
    if (auto listener = dragListener(trigger)) {
      SEL ended = sel_registerName("drag_view:doAction:");
      objc_msgSend<void>(listener, ended, Ref<NSObject>(frame), drag->action);
      // The bound window is always announced with the show action, after the dragged window has
      // had its own.
      if (bind != nullptr) objc_msgSend<void>(listener, ended, Ref<NSObject>(bind), kDragShow);
    }
  }
  auto trigger = drag->trigger.lock();
  // The callback goes out for both outcomes, with the result telling them apart; after a short
  // drag it does not wait for the slide back to end.
  if (trigger == nullptr || drag->callbackId.empty()) return;
  trigger->deliverCallback(
      drag->callbackId, MVRPluginResult::resultWithStatus(MVRCommandStatus::OK,
                                                          Json{{"type", "end"}, {"result", past}})
                            ->toJSONString());
}
