/*
 * Implements the delegates and controllers that the UIKit tests share, each leaving a record of
 * what the system called. The application delegate writes to one process-wide log, while the
 * sensor delegate and the controller keep their records in the instance. The application
 * delegate's answers come from static fields, so a test can choose them before any instance
 * exists. Both the log and those fields outlive a single test and keep their contents until a test
 * changes them.
 */
#include "tests/platform/uikit/UIKitTestClasses.h"

#include "platform/objc/NSString.h"

// Built on first use, so it is ready whatever the order of static initialisation. The reference is
// to the log itself, so a caller can clear it as well as read it.
std::vector<std::string>& uikitTestLog() {
  static std::vector<std::string> log;
  return log;
}

namespace {
void note(const std::string& entry) {
  uikitTestLog().push_back(entry);
}
}  // namespace

// By default the launch succeeds and every orientation is allowed.
bool UIKitTestAppDelegate::launchAnswer = true;
UIInterfaceOrientationMask UIKitTestAppDelegate::allowedOrientations =
    UIInterfaceOrientationMaskAll;

OBJC_IMPLEMENT(UIKitTestAppDelegate) {
  using D = UIKitTestAppDelegate;
  // Calls arrive by selector, so each string must match UIKit's spelling exactly, with one colon
  // per argument. A method left out here would count as not implemented, even though the C++ class
  // has it.
  builder
      .method<&D::application_didFinishLaunchingWithOptions>(
          "application:didFinishLaunchingWithOptions:")
      .method<&D::applicationDidBecomeActive>("applicationDidBecomeActive:")
      .method<&D::applicationWillResignActive>("applicationWillResignActive:")
      .method<&D::applicationDidEnterBackground>("applicationDidEnterBackground:")
      .method<&D::applicationWillEnterForeground>("applicationWillEnterForeground:")
      .method<&D::applicationWillTerminate>("applicationWillTerminate:")
      .method<&D::applicationDidReceiveMemoryWarning>("applicationDidReceiveMemoryWarning:")
      .method<&D::application_openURL_options>("application:openURL:options:")
      .method<&D::application_performActionForShortcutItem_completionHandler>(
          "application:performActionForShortcutItem:completionHandler:")
      .method<&D::application_continueUserActivity_restorationHandler>(
          "application:continueUserActivity:restorationHandler:")
      .method<&D::application_supportedInterfaceOrientationsForWindow>(
          "application:supportedInterfaceOrientationsForWindow:")
      .adopts("UIApplicationDelegate");
}

bool UIKitTestAppDelegate::application_didFinishLaunchingWithOptions(Ref<UIApplication> application,
                                                                     Ref<NSObject>) {
  // An application other than the shared one gets a different entry, so a test comparing the log
  // notices it.
  note(application == UIApplication::sharedApplication() ? "didFinishLaunching"
                                                         : "didFinishLaunching elsewhere");
  // Answered after logging, so a refused launch leaves its entry too.
  return launchAnswer;
}

void UIKitTestAppDelegate::applicationDidBecomeActive(Ref<UIApplication>) {
  note("applicationDidBecomeActive:");
}
void UIKitTestAppDelegate::applicationWillResignActive(Ref<UIApplication>) {
  note("applicationWillResignActive:");
}
void UIKitTestAppDelegate::applicationDidEnterBackground(Ref<UIApplication>) {
  note("applicationDidEnterBackground:");
}
void UIKitTestAppDelegate::applicationWillEnterForeground(Ref<UIApplication>) {
  note("applicationWillEnterForeground:");
}
void UIKitTestAppDelegate::applicationWillTerminate(Ref<UIApplication>) {
  note("applicationWillTerminate:");
}
void UIKitTestAppDelegate::applicationDidReceiveMemoryWarning(Ref<UIApplication>) {
  note("applicationDidReceiveMemoryWarning:");
}

bool UIKitTestAppDelegate::application_openURL_options(Ref<UIApplication>, Ref<NSObject> url,
                                                       Ref<NSObject>) {
  // The URL's text follows the word, so a test can check which one was delivered.
  note("openURL " + NSString::textOf(url.get()));
  return true;
}

void UIKitTestAppDelegate::application_performActionForShortcutItem_completionHandler(
    Ref<UIApplication>, Ref<NSObject> item, Ref<NSBlock> completion) {
  // Logged before the block is called, so whatever the block itself logs comes after this entry.
  note("shortcut " + NSString::textOf(item.get()));
  objc_callBlock<void>(completion, true);
}

bool UIKitTestAppDelegate::application_continueUserActivity_restorationHandler(
    Ref<UIApplication>, Ref<NSObject> activity, Ref<NSBlock> restoration) {
  note("activity " + NSString::textOf(activity.get()));
  // Called before returning, with a null object in place of a list of things to restore.
  objc_callBlock<void>(restoration, Ref<NSObject>());
  return true;
}

unsigned long UIKitTestAppDelegate::application_supportedInterfaceOrientationsForWindow(
    Ref<UIApplication>, Ref<UIWindow>) {
  return allowedOrientations;
}

// Registered with no methods of its own, so a caller has to check for each optional one before
// sending it.
OBJC_IMPLEMENT(UIKitTestSilentDelegate) {}

OBJC_IMPLEMENT(UIKitTestSensorDelegate) {
  builder
      .method<&UIKitTestSensorDelegate::accelerometer_didAccelerate>("accelerometer:didAccelerate:")
      .adopts("UIAccelerometerDelegate");
}

void UIKitTestSensorDelegate::accelerometer_didAccelerate(Ref<UIAccelerometer>,
                                                          Ref<UIAcceleration> acceleration) {
  // Only the x axis is kept, one value per sample in order of arrival.
  xs.push_back(acceleration->x());
}

OBJC_IMPLEMENT(UIKitTestNavigation) {}

void UIKitTestController::loadView() {
  // Counted before the flag is looked at, so a load that makes no view is counted as well.
  ++loadViewCalls;
  // Leaving out the base call is what makes the load end without a view.
  if (!makesNoView) UIViewController::loadView();
}
