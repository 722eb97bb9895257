#pragma once

#include <map>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIControl.h"

// A value between a minimum and a maximum, chosen by dragging across the track: the finger's
// position along the thumb's travel (the width less the thumb image's width, the whole width
// without one) maps onto the range, so the thumb stays under the finger. A continuous slider sends
// the value-changed event on every change while the finger moves; otherwise once when it lifts.
// Setting the value in code sends nothing. Main thread only.
class UISlider : public UIControl {
  OBJC_CLASS(UISlider, UIControl);

  Ref<UIView> initWithFrame(CGRect frame) override;

  // Always within [minimumValue, maximumValue]; NaN is refused.
  float value() const { return value_; }
  void setValue(float value);
  void setValue_animated(float value, bool) { setValue(value); }
  float minimumValue() const { return minimum_; }
  // Moves the maximum up (and the value in) when it would fall below the new minimum.
  void setMinimumValue(float value);
  float maximumValue() const { return maximum_; }
  void setMaximumValue(float value);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }

  // The thumb image of a state falls back on the normal state's; without one a plain round
  // thumb the track's height is drawn.
  void setThumbImage_forState(const Ref<UIImage>& image, UIControlState state);
  Ref<UIImage> thumbImageForState(UIControlState state) const;
  Ref<UIImage> currentThumbImage() const { return thumbImageForState(state()); }
  // The track left of the thumb (blue by default) and right of it (light grey by default).
  Ref<UIColor> minimumTrackTintColor() const { return minimumTrack_; }
  void setMinimumTrackTintColor(const Ref<UIColor>& color);
  Ref<UIColor> maximumTrackTintColor() const { return maximumTrack_; }
  void setMaximumTrackTintColor(const Ref<UIColor>& color);
  // A 2-point line across the bounds, centred vertically.
  CGRect trackRectForBounds(CGRect bounds) const;
  CGRect thumbRectForBounds_trackRect_value(CGRect bounds, CGRect track, float value) const;
  void drawRect(CGRect rect) override;

  bool beginTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                        const Ref<UIEvent>& event) override;
  bool continueTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                           const Ref<UIEvent>& event) override;
  void endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                      const Ref<UIEvent>& event) override;

 private:
  void follow(const Ref<UITouch>& touch);
  // The thumb image's width: what the thumb's centre cannot travel.
  double thumbWidth() const;

  float value_ = 0;
  float minimum_ = 0;
  float maximum_ = 1;
  bool continuous_ = true;
  bool changedWhileTracking_ = false;
  std::map<UIControlState, Ref<UIImage>> thumbImages_;
  Ref<UIColor> minimumTrack_ = UIColor::systemBlueColor();
  Ref<UIColor> maximumTrack_ = UIColor::colorWithWhite_alpha(0.85, 1);
};
