/*
 * Fills the view with one volume slider, sized to the frame but placed at the view's own origin.
 */
#include "platform/media/MPVolumeView.h"

#include "platform/media/MPVolumeSlider.h"

OBJC_IMPLEMENT(MPVolumeView) {}

Ref<UIView> MPVolumeView::initWithFrame(CGRect frame) {
  Ref<UIView> self = UIView::initWithFrame(frame);
  auto slider = objc_new<MPVolumeSlider>();
  slider->initWithFrame({{0, 0}, frame.size});
  addSubview(slider);
  return self;
}
