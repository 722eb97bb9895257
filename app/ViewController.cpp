/*
 * Runs the web container's side of the status bar, full-screen mode and rotation. Requests and
 * rotations first update the fields, then ask for a refresh, because UIKit reads the fields back
 * through the prefers and preferred overrides. Changes of visibility after init() go through
 * zv_setStatusBarHidden(), which either leaves the layout to UIKit or, on the oldest systems,
 * resizes the view by hand. Memory warnings and rotations are also reported to the engine, whose
 * settings must be available by the time init() runs.
 */
#include "app/ViewController.h"

#include "host/H5QUIToast.h"
#include "host/KJDeviceOSInfo.h"
#include "host/MVRCore.h"
#include "host/ZVLocalizable.h"
#include "platform/foundation/NSNumber.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(ViewController) {
  builder.method<&ViewController::getStatusBarHidden>("getStatusBarHidden")
      .method<&ViewController::setStatusBarHidden>("setStatusBarHidden:")
      .method<&ViewController::getStatusBarStyle>("getStatusBarStyle")
      .method<&ViewController::setStatusBarStyle>("setStatusBarStyle:")
      .method<&ViewController::setHomeIndicatorAutoHidden>("setHomeIndicatorAutoHidden:")
      .method<&ViewController::wantsFullScreen>("wantsFullScreen:")
      .method<&ViewController::prefersStatusBarHidden>("prefersStatusBarHidden")
      .method<&ViewController::preferredStatusBarStyle>("preferredStatusBarStyle")
      .method<&ViewController::preferredStatusBarUpdateAnimation>(
          "preferredStatusBarUpdateAnimation")
      .method<&ViewController::prefersHomeIndicatorAutoHidden>("prefersHomeIndicatorAutoHidden")
      .method<&ViewController::shouldAutorotate>("shouldAutorotate")
      .method<&ViewController::supportedInterfaceOrientations>("supportedInterfaceOrientations")
      .method<&ViewController::shouldAutorotateToInterfaceOrientation>(
          "shouldAutorotateToInterfaceOrientation:")
      .method<&ViewController::zv_setStatusBarHidden>("zv_setStatusBarHidden:")
      .adopts("MVRCoreDelegate");
}

namespace {
constexpr double kStatusBarHeight = 20;  // points, on the systems that lay the bar over views
constexpr long kTabletIdiom = 1;

// 3 and 4 are UIKit's two landscape interface orientations; portrait (1), upside down (2) and
// unknown (0) give false.
bool isLandscape(long orientation) {
  return orientation == 3 || orientation == 4;
}

Ref<MVRCoreSettings> coreSettings() {
  return MVRCore::Instance()->settings();
}
}  // namespace

Ref<NSObject> ViewController::init() {
  UIViewController::init();
  auto application = UIApplication::sharedApplication();
  setStatusBarStyle(coreSettings()->statusBarStyle());
  // Starts from the bar's real state so that a refresh is requested only on a difference: with the
  // bar visible and fullScreen() true, the field goes from false to true and the bar is updated.
  // Systems without the update method have the bar set on the application instead.
  isFullScreen_ = application->isStatusBarHidden();
  if (coreSettings()->fullScreen() != isFullScreen_) {
    isFullScreen_ = coreSettings()->fullScreen();
    if (respondsToSelector(sel_registerName("setNeedsStatusBarAppearanceUpdate"))) {
      setNeedsStatusBarAppearanceUpdate();
    } else {
      application->setStatusBarHidden(isFullScreen_);
    }
  }
  return self();
}

void ViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  showLoadingView_ = true;
  setAutomaticallyAdjustsScrollViewInsets(false);
  view()->setBackgroundColor(UIColor::whiteColor());
  auto core = MVRCore::Instance();
  // The engine receives the container view and this controller before it is asked for the loading
  // page, so both are in place when that page is shown.
  core->setContainerView(view());
  core->setPersentViewController(self());
  if (showLoadingView_) core->showLoadingPage();
  if (coreSettings()->syncDebug()) showSyncDebugToast();
}

void ViewController::showSyncDebugToast() {
  auto app = MVRCore::Instance()->currentApp();
  bool resigned = app != nullptr && app->appInfo()->appID() == "Quillwright";
  const char* text =
      resigned ? "The current application is running on the re-signed playground."
               : "The current application is running in the custom debugging playground. Please "
                 "do not check the custom debugging playground when you package the official "
                 "version.";
  // The English sentence doubles as the localisation key, so rewording it also changes which
  // translation is looked up.
  H5QUIToast::show_withVerticalAlignment(ZVLocalizable::devLocalizedStringForKey(text), 2);
}

bool ViewController::getStatusBarHidden() const {
  if (KJDeviceOSInfo::systemVersion() > 1) return isFullScreen_;
  return UIApplication::sharedApplication()->isStatusBarHidden();
}

void ViewController::setStatusBarHidden(bool hidden) {
  statusBarHiddenNotBecauseOfFullScreen_ = true;
  zv_setStatusBarHidden(hidden);
}

void ViewController::setStatusBarStyle(long style) {
  auto application = UIApplication::sharedApplication();
  if (style == application->statusBarStyle()) return;
  // Stored before the refresh, since preferredStatusBarStyle() answers from this field.
  statusBarStyle_ = style;
  if (respondsToSelector(sel_registerName("setNeedsStatusBarAppearanceUpdate"))) {
    setNeedsStatusBarAppearanceUpdate();
  } else {
    application->setStatusBarStyle(statusBarStyle_);
  }
}

void ViewController::setHomeIndicatorAutoHidden(bool hidden) {
  if (hidden == zv_homeIndicatorAutoHidden_) return;
  zv_homeIndicatorAutoHidden_ = hidden;
  // The update method exists only from this system version; below it the value is merely
  // remembered.
  if (UIDeviceSettings::current().majorSystemVersion() >= 11) {
    setNeedsUpdateOfHomeIndicatorAutoHidden();
  }
}

void ViewController::wantsFullScreen(bool full) {
  if (full == isFullScreen_) return;
  // Must change before the call below, which can make UIKit ask prefersStatusBarHidden() again.
  isFullScreen_ = full;
  zv_setStatusBarHidden(full);
  if (KJDeviceOSInfo::systemVersion() <= 1) {
    // The same event number a rotation sends, here with 0 in place of an orientation. It goes out
    // only on the systems where the view is resized by hand.
    MVRCore::Instance()->handleSysEvent_withObject(11, NSNumber::numberWithLong(0));
  }
}

bool ViewController::prefersStatusBarHidden() const {
  return statusBarHiddenNotBecauseOfFullScreen_ || isFullScreen_;
}

UIInterfaceOrientationMask ViewController::supportedInterfaceOrientations() const {
  return coreSettings()->supportedInterfaceOrientations();
}

bool ViewController::shouldAutorotateToInterfaceOrientation(long orientation) const {
  auto settings = coreSettings();
  // Without settings only portrait is accepted: 1 gives true, 3 gives false.
  return settings != nullptr ? settings->supportsOrientation(orientation) : orientation == 1;
}

// On a phone that is not in full screen, turning from 1 to 3 sets the flag and hides the bar;
// turning back to 1 clears the flag and shows it again. In full screen the landscape branch does
// nothing, and the return to portrait passes true, so the bar stays hidden. Every device reports
// the new orientation to the engine, tablets included.
void ViewController::willAnimateRotationToInterfaceOrientation_duration(
    UIInterfaceOrientation orientation, double duration) {
  UIViewController::willAnimateRotationToInterfaceOrientation_duration(orientation, duration);
  // A device that cannot tell its idiom counts as a phone: only tablets keep the bar.
  bool tablet = UIDevice::currentDevice()->userInterfaceIdiom() == kTabletIdiom;
  if (!tablet) {
    if (isLandscape(orientation)) {
      if (!isFullScreen_) {
        statusBarHiddenNotBecauseOfFullScreen_ = true;
        zv_setStatusBarHidden(true);
      }
    } else {
      statusBarHiddenNotBecauseOfFullScreen_ = false;
      zv_setStatusBarHidden(isFullScreen_);
    }
  }
  MVRCore::Instance()->handleSysEvent_withObject(11, NSNumber::numberWithLong(orientation));
}

void ViewController::didReceiveMemoryWarning() {
  MVRCore::Instance()->handleSysEvent_withObject(10, nullptr);
  UIViewController::didReceiveMemoryWarning();
}

void ViewController::zv_setStatusBarHidden(bool hidden) {
  auto application = UIApplication::sharedApplication();
  // Hiding is immediate (0, no animation), while showing fades in (1).
  application->setStatusBarHidden_withAnimation(hidden, hidden ? 0 : 1);
  if (KJDeviceOSInfo::systemVersion() > 1) return setNeedsStatusBarAppearanceUpdate();
  auto window = application->keyWindow();
  if (window == nullptr) return;
  CGRect frame = window->bounds();
  // A hidden bar leaves the view the whole window. With the bar shown, a 320 x 480 window gives a
  // view at y 20 with height 460 in portrait, or width 300 with the origin unchanged in landscape.
  if (!hidden) {
    if (isLandscape(application->statusBarOrientation())) {
      frame.size.width -= kStatusBarHeight;
    } else {
      frame.origin.y += kStatusBarHeight;
      frame.size.height -= kStatusBarHeight;
    }
  }
  auto view = this->view();
  // The block holds its own reference to the view and a copy of the frame, so neither depends on
  // this call's locals.
  UIView::animateWithDuration_animations(0.3, [view, frame] { view->setFrame(frame); });
}
