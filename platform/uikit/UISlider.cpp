/*
 * Converts between a value in a range and a horizontal thumb position, in both directions. Touches
 * pass through one helper that turns the finger's position into a value, marks the change and
 * sends the event if the slider is continuous; otherwise the end of tracking sends it. Drawing
 * does the reverse, placing the thumb from the value and splitting the track's colours at its
 * centre. Both directions use the same thumb width, which must stay so for the thumb to sit under
 * the finger.
 */
#include "platform/uikit/UISlider.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UITouch.h"

OBJC_IMPLEMENT(UISlider) {
  using S = UISlider;
  builder.scriptVisible()
      .scriptMethod<&S::value>("value")
      .scriptMethod<&S::setValue>("setValue:")
      .scriptMethod<&S::setValue_animated>("setValue:animated:")
      .scriptMethod<&S::minimumValue>("minimumValue")
      .scriptMethod<&S::setMinimumValue>("setMinimumValue:")
      .scriptMethod<&S::maximumValue>("maximumValue")
      .scriptMethod<&S::setMaximumValue>("setMaximumValue:")
      .scriptMethod<&S::isContinuous>("isContinuous")
      .scriptMethod<&S::setContinuous>("setContinuous:");
}

namespace {
// The device's track height.
constexpr double kSliderHeight = 31;
constexpr double kTrackThickness = 2;
}  // namespace

Ref<UIView> UISlider::initWithFrame(CGRect frame) {
  // Only a missing height is replaced; the caller's width is kept.
  if (frame.size.height <= 0) frame.size.height = kSliderHeight;
  return UIControl::initWithFrame(frame);
}

void UISlider::setValue(float value) {
  // NaN would pass through the clamp unchanged; an infinity is accepted and lands on the nearer
  // end.
  if (std::isnan(value)) return;
  value_ = std::clamp(value, minimum_, maximum_);
  setNeedsDisplay();
}

void UISlider::setMinimumValue(float value) {
  if (!std::isfinite(value)) return;
  minimum_ = value;
  // The maximum is raised before the clamp, which requires ordered limits. From a range of 0 to 1,
  // a minimum of 5 gives 5 for both limits and the value.
  maximum_ = std::max(maximum_, minimum_);
  value_ = std::clamp(value_, minimum_, maximum_);
}

void UISlider::setMaximumValue(float value) {
  if (!std::isfinite(value)) return;
  maximum_ = value;
  // Mirror of the minimum: from 0 to 1, a maximum of -2 pulls the minimum and the value down to
  // -2.
  minimum_ = std::min(minimum_, maximum_);
  value_ = std::clamp(value_, minimum_, maximum_);
}

bool UISlider::beginTrackingWithTouch_withEvent(const Ref<UITouch>& touch, const Ref<UIEvent>&) {
  // Cleared before following the touch, because that first move may already set it.
  changedWhileTracking_ = false;
  follow(touch);
  return true;
}

bool UISlider::continueTrackingWithTouch_withEvent(const Ref<UITouch>& touch, const Ref<UIEvent>&) {
  follow(touch);
  return true;
}

void UISlider::endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                              const Ref<UIEvent>& event) {
  UIControl::endTrackingWithTouch_withEvent(touch, event);
  follow(touch);
  // The flag records any change during the drag, so a value that moved and came back is still
  // reported.
  if (!continuous_ && changedWhileTracking_)
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::setThumbImage_forState(const Ref<UIImage>& image, UIControlState state) {
  thumbImages_[state] = image;
  setNeedsDisplay();
}

Ref<UIImage> UISlider::thumbImageForState(UIControlState state) const {
  // A stored null image counts as absent, so setting null for a state restores the fallback.
  if (auto found = thumbImages_.find(state); found != thumbImages_.end() && found->second) {
    return found->second;
  }
  const auto normal = thumbImages_.find(UIControlStateNormal);
  return normal == thumbImages_.end() ? nullptr : normal->second;
}

void UISlider::setMinimumTrackTintColor(const Ref<UIColor>& color) {
  // Null keeps the previous colour.
  if (color == nullptr) return;
  minimumTrack_ = color;
  setNeedsDisplay();
}

void UISlider::setMaximumTrackTintColor(const Ref<UIColor>& color) {
  if (color == nullptr) return;
  maximumTrack_ = color;
  setNeedsDisplay();
}

double UISlider::thumbWidth() const {
  const Ref<UIImage> image = currentThumbImage();
  const double width = image ? image->size().width : 0;
  // An image wider than the slider is limited to its width, leaving no travel; the inner max keeps
  // the clamp's limits in order for a negative width.
  return std::clamp(width, 0.0, std::max(bounds().size.width, 0.0));
}

CGRect UISlider::trackRectForBounds(CGRect box) const {
  return {{box.origin.x, box.origin.y + (box.size.height - kTrackThickness) / 2},
          {box.size.width, kTrackThickness}};
}

CGRect UISlider::thumbRectForBounds_trackRect_value(CGRect box, CGRect track, float value) const {
  const double span = static_cast<double>(maximum_) - minimum_;
  // A range of zero length puts the thumb at the start instead of dividing by zero.
  const double fraction = span > 0 ? std::clamp((value - minimum_) / span, 0.0, 1.0) : 0.0;
  const Ref<UIImage> image = currentThumbImage();
  const CGSize size = image ? image->size() : CGSize{box.size.height, box.size.height};
  const double travel = track.size.width - thumbWidth();
  // With a 200-point track, a 20-point image and a value of 0.25 in 0 to 1, the centre is 10 +
  // 0.25 * 180 = 55.
  const double centreX = track.origin.x + thumbWidth() / 2 + fraction * travel;
  const double centreY = track.origin.y + track.size.height / 2;
  return {{centreX - size.width / 2, centreY - size.height / 2}, size};
}

void UISlider::drawRect(CGRect rect) {
  UIControl::drawRect(rect);
  CGContextRef context = UIGraphicsGetCurrentContext();
  if (context == nullptr) return;
  const CGRect box = bounds();
  const CGRect track = trackRectForBounds(box);
  const CGRect thumb = thumbRectForBounds_trackRect_value(box, track, value_);
  const double split = CGRectGetMidX(thumb);
  CGContextSetFillColorWithColor(context, minimumTrack_);
  CGContextFillRect(context, {track.origin, {split - track.origin.x, track.size.height}});
  CGContextSetFillColorWithColor(context, maximumTrack_);
  CGContextFillRect(context,
                    {{split, track.origin.y}, {CGRectGetMaxX(track) - split, track.size.height}});
  // Drawn after both track parts, so the thumb covers the point where they meet.
  if (const Ref<UIImage> image = currentThumbImage()) {
    image->drawInRect(thumb);
    return;
  }
  CGContextSetRGBFillColor(context, 1, 1, 1, 1);
  CGContextFillEllipseInRect(context, thumb);
  CGContextSetRGBStrokeColor(context, 0, 0, 0, 0.15);
  CGContextSetLineWidth(context, 0.5);
  CGContextStrokeEllipseInRect(context, thumb);
}

// Inverse of the thumb placement: in the same 200-point example, a finger at x = 55 gives (55 -
// 10) / 180 = 0.25.
void UISlider::follow(const Ref<UITouch>& touch) {
  const double travel = bounds().size.width - thumbWidth();
  if (touch == nullptr || !(travel > 0)) return;
  const double x = touch->locationInView(std::static_pointer_cast<UIView>(self())).x;
  const double fraction = std::clamp((x - bounds().origin.x - thumbWidth() / 2) / travel, 0.0, 1.0);
  const float value = minimum_ + static_cast<float>(fraction) * (maximum_ - minimum_);
  // A finger moving beyond either end keeps giving the limit, so it causes no redraw and no event.
  if (value == value_) return;
  value_ = value;
  setNeedsDisplay();
  changedWhileTracking_ = true;
  if (continuous_) sendActionsForControlEvents(UIControlEventValueChanged);
}
