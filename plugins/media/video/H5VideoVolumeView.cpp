/*
 * Turns one volume number into slider, tip and bars. setVolume stores the value and announces it
 * as "volume"; the observer that init registers calls volumeChanged, which moves the hidden system
 * slider, shows the tip and redraws the track. Callers share the single instance made on the first
 * sharedView call.
 */
#include "plugins/media/video/H5VideoVolumeView.h"

#include <mutex>

#include "platform/media/AVAudioSession.h"
#include "platform/media/MPVolumeView.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/Runtime.h"

OBJC_IMPLEMENT(H5VideoVolumeView) {
  builder.classMethod<&H5VideoVolumeView::sharedView>("sharedView")
      .method<&H5VideoVolumeView::volume>("volume")
      .method<&H5VideoVolumeView::setVolume>("setVolume:");
}

Ref<H5VideoVolumeView> H5VideoVolumeView::sharedView() {
  static std::once_flag once;
  static Ref<H5VideoVolumeView> shared;
  std::call_once(once, [] { shared = objc_new<H5VideoVolumeView>(); });
  return shared;
}

Ref<NSObject> H5VideoVolumeView::init() {
  Ref<NSObject> self = H5VideoTipView::init();
  // Set on the field directly, so reading the starting volume announces no change and does not
  // show the tip.
  volume_ = AVAudioSession::sharedInstance()->outputVolume();
  buildTip("ZVNXVideo.bundle/video_volume", "Volume");
  volumeView_ = objc_new<MPVolumeView>();
  volumeView_->initWithFrame(CGRectZero);
  volumeView_->setHidden(true);
  addSubview(volumeView_);
  for (const Ref<UIView>& each : volumeView_->subviews()) {
    if (object_getClassName(each.get()) == "MPVolumeSlider") {
      volumeViewSlider_ = std::static_pointer_cast<UISlider>(each);
      break;
    }
  }
  createTips();
  // Weak because the observer lives in this view's own observers_; a strong capture would keep the
  // view alive through itself.
  WeakRef<H5VideoVolumeView> weak = std::static_pointer_cast<H5VideoVolumeView>(self);
  observers_.add(
      self, "volume",
      [weak](const std::string&, const Ref<NSObject>&, const nlohmann::ordered_json& change) {
        if (const auto view = weak.lock()) view->volumeChanged(change.value("new", 0.0));
      });
  setAlpha(0);
  return self;
}

void H5VideoVolumeView::setVolume(double volume) {
  volume_ = volume;
  observers_.didChange(self(), "volume", volume);
}

void H5VideoVolumeView::volumeChanged(double volume) {
  if (volumeViewSlider_ != nullptr) {
    objc_msgSend<void>(volumeViewSlider_, sel_registerName("setValue:"),
                       static_cast<float>(volume));
  }
  appearSoundView();
  updateLongView(volume);
}

bool H5VideoVolumeView::showsBar(int index, double value) const {
  // The cast drops the fraction: 0.5 gives 8 and bars 0 to 7, while 0.05 gives 0.8, so 0 and no
  // bar.
  return index < static_cast<int>(value * kBars);
}
