/*
 * Creates the shared tip on first use and ties it to the main screen: after init, each reported
 * brightness change brings the tip up and redraws its bars from the new value.
 */
#include "plugins/media/video/H5VideoBrightnessView.h"

#include <mutex>

#include "platform/uikit/UIScreen.h"

OBJC_IMPLEMENT(H5VideoBrightnessView) {
  builder.classMethod<&H5VideoBrightnessView::sharedView>("sharedView");
}

Ref<H5VideoBrightnessView> H5VideoBrightnessView::sharedView() {
  static std::once_flag once;
  static Ref<H5VideoBrightnessView> shared;
  std::call_once(once, [] { shared = objc_new<H5VideoBrightnessView>(); });
  return shared;
}

Ref<NSObject> H5VideoBrightnessView::init() {
  Ref<NSObject> self = H5VideoTipView::init();
  buildTip("ZVNXVideo.bundle/control_brightness", "Brightness");
  createTips();
  // The observer block holds the view weakly, so it does not keep the view alive.
  WeakRef<H5VideoBrightnessView> weak = std::static_pointer_cast<H5VideoBrightnessView>(self);
  UIScreen::mainScreen()->addObserver_forKeyPath(
      self, "brightness",
      [weak](const std::string&, const Ref<NSObject>&, const nlohmann::ordered_json& change) {
        const auto view = weak.lock();
        if (view == nullptr) return;
        const double brightness = change.value("new", 0.0);
        view->appearSoundView();
        view->updateLongView(brightness);
      });
  // The tip starts out transparent and waits for a brightness change.
  setAlpha(0);
  return self;
}

double H5VideoBrightnessView::currentValue() const {
  return UIScreen::mainScreen()->brightness();
}

bool H5VideoBrightnessView::showsBar(int index, double value) const {
  // The quotient is cut to a whole number: 0.5 gives 7, so bars 0 to 7 show, and 0 still shows bar
  // 0.
  return index <= static_cast<int>(value / kStep);
}
