/*
 * Ties a slider to the audio session's output volume: it starts at the current volume, and both
 * user changes and "setValue:" write back to the session. Volume changes made elsewhere are not
 * observed here.
 */
#include "platform/media/MPVolumeSlider.h"

#include "platform/media/AVAudioSession.h"

OBJC_IMPLEMENT(MPVolumeSlider) {
  builder.method<&MPVolumeSlider::setOutputValue>("setValue:");
}

Ref<UIView> MPVolumeSlider::initWithFrame(CGRect frame) {
  Ref<UIView> self = UISlider::initWithFrame(frame);
  setValue(AVAudioSession::sharedInstance()->outputVolume());
  addHandler_forControlEvents(
      [](const Ref<UIControl>& control, UIControlEvents) {
        auto slider = std::static_pointer_cast<UISlider>(control);
        AVAudioSession::sharedInstance()->simulateOutputVolume(slider->value());
      },
      UIControlEventValueChanged);
  return self;
}

void MPVolumeSlider::setOutputValue(float value) {
  setValue(value);
  // The value is read back so the session gets what the slider holds.
  AVAudioSession::sharedInstance()->simulateOutputVolume(this->value());
}
