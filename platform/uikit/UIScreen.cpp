/*
 * Answers for one shared screen, reading size and scale from the device settings at each call and
 * storing only the brightness and its observers.
 */
#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(UIScreen) {
  builder.classMethod<&UIScreen::mainScreen>("mainScreen")
      .method<&UIScreen::bounds>("bounds")
      .method<&UIScreen::scale>("scale")
      .method<&UIScreen::brightness>("brightness")
      .method<&UIScreen::setBrightness>("setBrightness:");
}

namespace {
// Returned by reference so that resetForTesting can swap in a new screen; a Ref taken earlier
// still points to the old one.
Ref<UIScreen>& shared() {
  static Ref<UIScreen> screen = objc_new<UIScreen>();
  return screen;
}
}  // namespace

Ref<UIScreen> UIScreen::mainScreen() {
  return shared();
}

void UIScreen::resetForTesting() {
  shared() = objc_new<UIScreen>();
}

CGRect UIScreen::bounds() const {
  const CGSize portrait = UIDeviceSettings::current().screenSize;
  // Worked out on each call, so a rotation shows at once: a 320 x 568 portrait size gives 568 x
  // 320 in landscape.
  const bool landscape =
      UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation());
  return landscape ? CGRectMake(0, 0, portrait.height, portrait.width)
                   : CGRectMake(0, 0, portrait.width, portrait.height);
}

double UIScreen::scale() const {
  return UIDeviceSettings::current().screenScale;
}

void UIScreen::setBrightness(double brightness) {
  const double clamped = std::isnan(brightness) ? 0 : std::clamp(brightness, 0.0, 1.0);
  // Compared after clamping, so setting 1.5 and then 2 notifies once. The field is stored before
  // observers run, so they read the new value.
  if (clamped == brightness_) return;
  brightness_ = clamped;
  observers_.didChange(self(), "brightness", clamped);
}

void UIScreen::addObserver_forKeyPath(const Ref<NSObject>& observer, const std::string& keyPath,
                                      KeyValueObservers::Handler handler) {
  observers_.add(observer, keyPath, std::move(handler));
}

void UIScreen::removeObserver_forKeyPath(const Ref<NSObject>& observer,
                                         const std::string& keyPath) {
  observers_.remove(observer, keyPath);
}
