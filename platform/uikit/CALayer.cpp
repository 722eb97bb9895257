/*
 * Holds a view's model values and works out what is visible while animations run. Adding an
 * animation stores a private copy with a one-shot timer for its end; sampling never alters the
 * model, as presentationLayer applies the running copies to a duplicate layer. One table of keys
 * serves reading, writing and the check on new animations. An animation that runs out reports
 * through finish, and one that is removed reports through stopLater, so both paths end in didStop.
 */
#include "platform/uikit/CALayer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/uikit/CABasicAnimation.h"

OBJC_IMPLEMENT(CALayer) {
  builder.method<&CALayer::bounds>("bounds")
      .method<&CALayer::setBounds>("setBounds:")
      .method<&CALayer::position>("position")
      .method<&CALayer::setPosition>("setPosition:")
      .method<&CALayer::affineTransform>("affineTransform")
      .method<&CALayer::setAffineTransform>("setAffineTransform:")
      .method<&CALayer::opacity>("opacity")
      .method<&CALayer::setOpacity>("setOpacity:")
      .method<&CALayer::isHidden>("isHidden")
      .method<&CALayer::setHidden>("setHidden:")
      .method<&CALayer::masksToBounds>("masksToBounds")
      .method<&CALayer::setMasksToBounds>("setMasksToBounds:")
      .method<&CALayer::backgroundColor>("backgroundColor")
      .method<&CALayer::setBackgroundColor>("setBackgroundColor:")
      .method<&CALayer::cornerRadius>("cornerRadius")
      .method<&CALayer::setCornerRadius>("setCornerRadius:")
      .method<&CALayer::borderWidth>("borderWidth")
      .method<&CALayer::setBorderWidth>("setBorderWidth:")
      .method<&CALayer::borderColor>("borderColor")
      .method<&CALayer::setBorderColor>("setBorderColor:")
      .method<&CALayer::shadowColor>("shadowColor")
      .method<&CALayer::setShadowColor>("setShadowColor:")
      .method<&CALayer::shadowOpacity>("shadowOpacity")
      .method<&CALayer::setShadowOpacity>("setShadowOpacity:")
      .method<&CALayer::shadowOffset>("shadowOffset")
      .method<&CALayer::setShadowOffset>("setShadowOffset:")
      .method<&CALayer::shadowRadius>("shadowRadius")
      .method<&CALayer::setShadowRadius>("setShadowRadius:")
      .method<&CALayer::frame>("frame")
      .method<&CALayer::presentationLayer>("presentationLayer")
      .method<&CALayer::removeAnimationForKey>("removeAnimationForKey:")
      .method<&CALayer::removeAllAnimations>("removeAllAnimations");
}

namespace {
// NaN is tested apart because clamp would let it through. 1.5 becomes 1, and so does positive
// infinity.
double unitInterval(double value) {
  return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}
double nonNegative(double value) {
  return std::isfinite(value) && value > 0 ? value : 0;
}

// One accessor pair per animatable key, over the layer's state.
struct KeyAccess {
  std::function<CAValue(const CALayer::State&)> get;
  std::function<bool(CALayer::State&, const CAValue&)> set;
};

// Builds the getter and setter for one State member. The setter accepts only a value holding
// exactly the member's type, leaves the state alone otherwise, and passes what it accepts through
// `fix`.
template <class T, class Fix>
KeyAccess access(T CALayer::State::*member, Fix fix) {
  return {[member](const CALayer::State& s) -> CAValue { return s.*member; },
          [member, fix](CALayer::State& s, const CAValue& v) {
            const T* value = std::get_if<T>(&v);
            if (value == nullptr) return false;
            s.*member = fix(*value);
            return true;
          }};
}

template <class T>
KeyAccess access(T CALayer::State::*member) {
  return access(member, [](const T& v) { return v; });
}

// Built once, on first use. The limits match those of the direct setters, so a value written by
// key cannot leave the range they keep. Hidden and masksToBounds have no entry and so cannot be
// animated. A new animatable property needs a row here.
const std::map<std::string, KeyAccess, std::less<>>& keyTable() {
  using S = CALayer::State;
  static const std::map<std::string, KeyAccess, std::less<>> table{
      {"bounds", access(&S::bounds)},
      {"position", access(&S::position)},
      {"transform", access(&S::transform)},
      {"opacity", access(&S::opacity, unitInterval)},
      {"backgroundColor", access(&S::backgroundColor)},
      {"cornerRadius", access(&S::cornerRadius, nonNegative)},
      {"borderWidth", access(&S::borderWidth, nonNegative)},
      {"borderColor", access(&S::borderColor)},
      {"shadowColor", access(&S::shadowColor)},
      {"shadowOpacity", access(&S::shadowOpacity, unitInterval)},
      {"shadowOffset", access(&S::shadowOffset)},
      {"shadowRadius", access(&S::shadowRadius, nonNegative)},
  };
  return table;
}
}  // namespace

// The timers hold only weak references to the layer, so they do not prevent this from running;
// stopping them here spares the run loop timers with nothing left to finish.
CALayer::~CALayer() {
  for (Running& running : animations_) {
    if (running.timer) running.timer->invalidate();
  }
}

void CALayer::setOpacity(double opacity) {
  state_.opacity = unitInterval(opacity);
}
void CALayer::setCornerRadius(double radius) {
  state_.cornerRadius = nonNegative(radius);
}
void CALayer::setBorderWidth(double width) {
  state_.borderWidth = nonNegative(width);
}
void CALayer::setShadowOpacity(double opacity) {
  state_.shadowOpacity = unitInterval(opacity);
}
void CALayer::setShadowRadius(double radius) {
  state_.shadowRadius = nonNegative(radius);
}

Ref<UIColor> CALayer::borderColor() const {
  return state_.borderColor ? state_.borderColor : UIColor::blackColor();
}

Ref<UIColor> CALayer::shadowColor() const {
  return state_.shadowColor ? state_.shadowColor : UIColor::blackColor();
}

// Only the size of the bounds counts, not their origin. Bounds of 100 by 50 at position (200, 100)
// with an identity transform are centred as (-50, -25) and land at (150, 75).
CGRect CALayer::frame() const {
  const CGSize size = state_.bounds.size;
  const CGRect centred{{-size.width / 2, -size.height / 2}, size};
  return CGRectOffset(CGRectApplyAffineTransform(centred, state_.transform), state_.position.x,
                      state_.position.y);
}

CAValue CALayer::valueForKey(const std::string& key) const {
  const auto& table = keyTable();
  auto found = table.find(key);
  return found == table.end() ? CAValue{} : found->second.get(state_);
}

bool CALayer::setValueForKey(const std::string& key, const CAValue& value) {
  const auto& table = keyTable();
  auto found = table.find(key);
  return found != table.end() && found->second.set(state_, value);
}

void CALayer::addAnimation_forKey(const Ref<CAAnimation>& animation, const std::string& key) {
  auto basic = std::dynamic_pointer_cast<CABasicAnimation>(animation);
  // Tested before the removal below, so a rejected animation leaves the one already under this key
  // running. It also guarantees the type and key path that applyAnimation relies on.
  if (basic == nullptr || !keyTable().contains(basic->keyPath())) return;
  removeAnimationForKey(key);
  Running running{key, animation->copyAnimation()};
  const double now = RunLoopClock::now();
  // An explicit begin time is kept, even in the past. At clock 10, a begin of 12 with a duration
  // of 0.25 sets the timer for 2.25 s; a begin of 5 has already ended, so the delay is held at 0.
  running.begin = animation->beginTime() > 0 ? animation->beginTime() : now;
  const double end = running.begin + animation->duration();
  WeakRef<CALayer> weak = std::static_pointer_cast<CALayer>(shared_from_this());
  running.timer = NSTimer::scheduledTimerWithTimeInterval(
      std::max(end - now, 0.0), false, [weak, copy = running.animation](const Ref<NSTimer>&) {
        if (Ref<CALayer> layer = weak.lock()) layer->finish(copy);
      });
  animations_.push_back(std::move(running));
}

void CALayer::finish(const Ref<CAAnimation>& animation) {
  if (animation->isRemovedOnCompletion()) {
    // Matched by object rather than key, since the key may by now belong to a newer animation.
    // Erasing comes before didStop, so the delegate sees the layer without it and can add another
    // under the same key. An animation that is kept stays in the list and goes on showing its end.
    std::erase_if(animations_, [&](const Running& each) { return each.animation == animation; });
  }
  animation->didStop(true);
}

// Queued so that no delegate runs in the middle of a change to the list. The lambda owns the
// animation, which has left the layer by then. For a kept animation that already finished, didStop
// does nothing.
void CALayer::stopLater(const Ref<CAAnimation>& animation) {
  dispatch_async(dispatch_get_main_queue(), [animation] { animation->didStop(false); });
}

Ref<CAAnimation> CALayer::animationForKey(const std::string& key) const {
  for (const Running& running : animations_) {
    if (running.key == key) return running.animation;
  }
  return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const {
  std::vector<std::string> keys;
  for (const Running& running : animations_) keys.push_back(running.key);
  return keys;
}

void CALayer::removeAnimationForKey(const std::string& key) {
  auto found = std::find_if(animations_.begin(), animations_.end(),
                            [&](const Running& each) { return each.key == key; });
  if (found == animations_.end()) return;
  Running running = std::move(*found);
  animations_.erase(found);
  running.timer->invalidate();
  stopLater(running.animation);
}

void CALayer::removeAllAnimations() {
  // The list is taken out whole, so the layer has no animations left while the timers are being
  // stopped.
  std::vector<Running> running = std::move(animations_);
  animations_.clear();
  for (Running& each : running) {
    each.timer->invalidate();
    stopLater(each.animation);
  }
}

Ref<CALayer> CALayer::presentationLayer() const {
  auto copy = objc_new<CALayer>();
  copy->state_ = state_;
  const double now = RunLoopClock::now();
  // Applied in the order they were added, so for two animations of the same key path the later one
  // has the last word.
  for (const Running& running : animations_) copy->applyAnimation(running, now);
  return copy;
}

// Before its start a delayed animation shows its from-value, as the view animations of the
// device do; after its end (kept when not removed on completion) its to-value.
void CALayer::applyAnimation(const Running& running, double now) {
  const auto& basic = static_cast<const CABasicAnimation&>(*running.animation);
  const CAValue model = valueForKey(basic.keyPath());
  const CAValue& from = basic.fromValue().index() != 0 ? basic.fromValue() : model;
  const CAValue& to = basic.toValue().index() != 0 ? basic.toValue() : model;
  const double fraction = running.animation->fractionAt(now - running.begin);
  setValueForKey(basic.keyPath(), CAValueInterpolate(from, to, fraction));
}
