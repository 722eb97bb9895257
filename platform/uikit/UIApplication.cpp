/*
 * Keeps the application's shared state and turns simulated system events into delegate messages,
 * notifications and controller calls. The life-cycle drivers store the new state first, then tell
 * the delegate, then post the notification, so both kinds of listener read the new state.
 * Questions that a subclass may answer differently are sent through the runtime instead of being
 * called directly. Windows are held weakly and the delegate strongly. Touch events go out to the
 * touched windows, while actions without a target look for one along the responder chain.
 */
#include "platform/uikit/UIApplication.h"

#include <algorithm>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSBlock.h"
#include "platform/uikit/ATTrackingManager.h"
#include "platform/uikit/UIAccelerometer.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIMessage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(UIApplication) {
  builder.classMethod<&UIApplication::sharedApplication>("sharedApplication")
      .method<&UIApplication::delegate>("delegate")
      .method<&UIApplication::setDelegate>("setDelegate:")
      .method<&UIApplication::isStatusBarHidden>("isStatusBarHidden")
      .method<&UIApplication::setStatusBarHidden>("setStatusBarHidden:")
      .method<&UIApplication::setStatusBarHidden_withAnimation>("setStatusBarHidden:withAnimation:")
      .method<&UIApplication::statusBarStyle>("statusBarStyle")
      .method<&UIApplication::setStatusBarStyle>("setStatusBarStyle:")
      .method<&UIApplication::setStatusBarStyle_animated>("setStatusBarStyle:animated:")
      .method<&UIApplication::statusBarOrientation>("statusBarOrientation")
      .method<&UIApplication::applicationState>("applicationState")
      .method<&UIApplication::keyWindow>("keyWindow")
      .method<&UIApplication::canOpenURL>("canOpenURL:")
      .method<&UIApplication::openURL>("openURL:")
      .method<&UIApplication::sendEvent>("sendEvent:")
      .method<&UIApplication::sendAction_to_from_forEvent>("sendAction:to:from:forEvent:");
}

namespace {

// The reference lives inside a function, so it is built on first use and is ready even for callers
// that run during static initialisation. It is returned by reference so that the functions below
// can replace or clear it.
Ref<UIApplication>& shared() {
  static Ref<UIApplication> application;
  return application;
}

SEL selector(const char* name) {
  return sel_registerName(name);
}

// Every controller in a window: each container before its children, then what it presents.
void collectControllers(const Ref<UIViewController>& controller,
                        std::vector<Ref<UIViewController>>& into) {
  // Null ends the recursion, both for a window without a root controller and for a controller that
  // presents nothing.
  if (controller == nullptr) return;
  into.push_back(controller);
  for (const Ref<UIViewController>& child : controller->childViewControllers()) {
    collectControllers(child, into);
  }
  // Children answer for their container's presentation: take it from the container only.
  if (controller->parentViewController() == nullptr) {
    collectControllers(controller->presentedViewController(), into);
  }
}

// Follows the chain of presentations from the root to the topmost controller. The result is null
// without a window or a root controller, and callers must allow for that.
Ref<UIViewController> controllerInCharge(const Ref<UIWindow>& window) {
  Ref<UIViewController> controller = window != nullptr ? window->rootViewController() : nullptr;
  while (controller != nullptr && controller->presentedViewController() != nullptr) {
    controller = controller->presentedViewController();
  }
  return controller;
}

}  // namespace

Ref<UIApplication> UIApplication::sharedApplication() {
  if (shared() == nullptr) shared() = objc_new<UIApplication>();
  return shared();
}

void UIApplication::setSharedApplication(Ref<UIApplication> application) {
  shared() = std::move(application);
}

void UIApplication::resetForTesting() {
  // The next call of sharedApplication makes a new object with default state, unless one is
  // installed first.
  shared() = nullptr;
  UIDeviceSettings::resetForTesting();
  UIScreen::resetForTesting();
  UIDevice::resetForTesting();
  UIAccelerometer::resetForTesting();
  ATTrackingManager::resetForTesting();
  UITouchSimulator::resetForTesting();
  if (Ref<UIResponder> responder = UIResponder::firstResponder()) responder->resignFirstResponder();
}

bool UIApplication::canOpenURL(const std::string& url) const {
  const std::size_t colon = url.find(':');
  // An address needs a scheme before its first colon: "abc" and ":abc" are both refused.
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = ASCIIText::lowercased(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") {
    // For these schemes the scheme alone decides; what follows the colon is not looked at.
    return scheme == "itms-apps" || UIDeviceSettings::current().hasAppForScheme(scheme);
  }
  const std::size_t rest = scheme.size() + 3;
  return url.size() > rest && url.compare(scheme.size(), 3, "://") == 0;
}

bool UIApplication::openURL(const std::string& url) {
  // Sent as a message so that a subclass's own canOpenURL: decides here too.
  if (!objc_msgSend<bool>(this, selector("canOpenURL:"), url)) return false;
  // A page may open addresses without end; the record keeps only the latest ones.
  constexpr std::size_t kKeptURLs = 256;
  // The oldest entry goes before the new one is added, so the list never grows past 256: the 257th
  // address pushes out the first.
  if (openedURLs_.size() == kKeptURLs) openedURLs_.erase(openedURLs_.begin());
  openedURLs_.push_back(url);
  return true;
}

void UIApplication::setStatusBarHidden(bool hidden) {
  setStatusBarHidden_withAnimation(hidden, UIStatusBarAnimationNone);
}

void UIApplication::setStatusBarHidden_withAnimation(bool hidden, UIStatusBarAnimation animation) {
  statusBarHidden_ = hidden;
  lastStatusBarAnimation_ = animation;
}

void UIApplication::setStatusBarStyle_animated(UIStatusBarStyle style, bool) {
  statusBarStyle_ = style;
}

std::vector<Ref<UIWindow>> UIApplication::windows() const {
  std::vector<Ref<UIWindow>> live;
  for (const WeakRef<UIWindow>& each : windows_) {
    // Locking gives the caller strong references, so the listed windows stay alive while it walks
    // them.
    if (Ref<UIWindow> window = each.lock()) live.push_back(std::move(window));
  }
  return live;
}

void UIApplication::addWindow(const Ref<UIWindow>& window) {
  // Dead entries go; a window initialised twice (init, then initWithFrame:) stays listed once.
  std::erase_if(windows_, [&](const WeakRef<UIWindow>& each) {
    return each.expired() || each.lock() == window;
  });
  // A window registered again moves to the end: with A and B listed, adding A gives B, A.
  windows_.push_back(window);
}

void UIApplication::updateStatusBarAppearance() {
  if (!UIDeviceSettings::current().answersStatusBarAppearanceUpdate) return;
  Ref<UIViewController> top = UIViewController::currentShowingViewController();
  if (top == nullptr) return;
  const bool hidden = objc_msgSend<bool>(top, selector("prefersStatusBarHidden"));
  // The animation is asked for only when the visibility changes, so lastStatusBarAnimation keeps
  // describing the last real change. The style below is applied each time.
  if (hidden != statusBarHidden_) {
    setStatusBarHidden_withAnimation(
        hidden, objc_msgSend<long>(top, selector("preferredStatusBarUpdateAnimation")));
  }
  statusBarStyle_ = objc_msgSend<long>(top, selector("preferredStatusBarStyle"));
}

bool UIApplication::launchWithOptions(const Ref<NSObject>& options) {
  // The delegate's launch method runs before applicationDidBecomeActive:, so what it sets up is
  // ready by then. The application becomes active even when the delegate answers NO.
  UIMessage::Answer answer = UIMessage::send(
      delegate_.get(), "application:didFinishLaunchingWithOptions:", {this, options.get()});
  simulateBecomeActive();
  return !answer.sent || answer.number != 0;
}

void UIApplication::tellDelegate(const char* selectorName) {
  UIMessage::send(delegate_.get(), selectorName, {this});
}

void UIApplication::post(const char* name, const nlohmann::ordered_json& userInfo) {
  NSNotificationCenter::defaultCenter().postNotificationName(name, shared_from_this(), userInfo);
}

void UIApplication::simulateBecomeActive() {
  state_ = UIApplicationStateActive;
  tellDelegate("applicationDidBecomeActive:");
  post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::simulateResignActive() {
  state_ = UIApplicationStateInactive;
  tellDelegate("applicationWillResignActive:");
  post(UIApplicationWillResignActiveNotification);
}

// This does not resign the active state by itself; a driver that wants the full sequence calls
// simulateResignActive first.
void UIApplication::simulateEnterBackground() {
  state_ = UIApplicationStateBackground;
  tellDelegate("applicationDidEnterBackground:");
  post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::simulateEnterForeground() {
  // Coming to the foreground stops at inactive; simulateBecomeActive has to follow to make the
  // application active.
  state_ = UIApplicationStateInactive;
  tellDelegate("applicationWillEnterForeground:");
  post(UIApplicationWillEnterForegroundNotification);
}

void UIApplication::terminate() {
  if (terminated_) return;
  // Set before the delegate is told, so a delegate that calls terminate again from its own method
  // returns at once.
  terminated_ = true;
  tellDelegate("applicationWillTerminate:");
  post(UIApplicationWillTerminateNotification);
}

bool UIApplication::simulateOpenURL(const Ref<NSObject>& url, const Ref<NSObject>& options) {
  return UIMessage::send(delegate_.get(),
                         "application:openURL:options:", {this, url.get(), options.get()})
             .number != 0;
}

void UIApplication::simulateShortcutItem(const Ref<NSObject>& item,
                                         std::function<void(bool)> completion) {
  // The block holds its own copy of the completion, so the delegate may keep the block and call it
  // after this method has returned.
  Ref<NSBlock> block =
      NSBlock::make("v", "B", [completion](void*, void** args, NSMethodSignature&) {
        // Slot 0 of args is the block itself; the value the delegate passes is in slot 1.
        if (completion) completion(*static_cast<bool*>(args[1]));
      });
  UIMessage::send(delegate_.get(), "application:performActionForShortcutItem:completionHandler:",
                  {this, item.get(), block.get()});
}

bool UIApplication::simulateContinueUserActivity(const Ref<NSObject>& activity,
                                                 std::function<void(Ref<NSObject>)> restoration) {
  Ref<NSBlock> block =
      NSBlock::make("v", "@", [restoration](void*, void** args, NSMethodSignature&) {
        // The argument arrives as a bare object pointer; retaining it gives the restoration
        // function a reference it can keep.
        if (restoration) restoration(objc_retain(*static_cast<id*>(args[1])));
      });
  return UIMessage::send(delegate_.get(), "application:continueUserActivity:restorationHandler:",
                         {this, activity.get(), block.get()})
             .number != 0;
}

void UIApplication::simulateMemoryWarning() {
  tellDelegate("applicationDidReceiveMemoryWarning:");
  post(UIApplicationDidReceiveMemoryWarningNotification);
  // The controllers are gathered before any of them is told, since a controller may dismiss or
  // remove others while it handles the warning. The strong references keep each one alive until
  // its turn.
  std::vector<Ref<UIViewController>> controllers;
  for (const Ref<UIWindow>& window : windows()) {
    collectControllers(window->rootViewController(), controllers);
  }
  for (const Ref<UIViewController>& each : controllers) {
    UIViewController::sendDidReceiveMemoryWarning(each);
  }
}

UIInterfaceOrientationMask UIApplication::supportedOrientations(const Ref<UIWindow>& window) {
  Ref<UIViewController> controller = controllerInCharge(window);
  UIInterfaceOrientationMask mask =
      controller != nullptr
          ? objc_msgSend<unsigned long>(controller, selector("supportedInterfaceOrientations"))
          : UIInterfaceOrientationMaskAll;
  UIMessage::Answer answer =
      UIMessage::send(delegate_.get(),
                      "application:supportedInterfaceOrientationsForWindow:", {this, window.get()});
  // The delegate can only narrow the controller's mask, not widen it: 26 from the controller and
  // 24 from the delegate leave 24. An answer of 0 leaves nothing, so no rotation passes.
  if (answer.sent) mask &= static_cast<UIInterfaceOrientationMask>(answer.number);
  return mask;
}

bool UIApplication::simulateRotation(UIInterfaceOrientation orientation, double duration) {
  // An orientation out of range is refused before the device is touched.
  if (orientation < UIInterfaceOrientationPortrait ||
      orientation > UIInterfaceOrientationLandscapeLeft) {
    return false;
  }
  // Device and interface orientations share their numbers (see UIKitTypes.h).
  UIDevice::currentDevice()->setOrientationForDriver(orientation);
  // The device has already turned at this point, and it stays turned when one of the tests below
  // keeps the interface where it is.
  if (orientation == statusBarOrientation_) return false;
  Ref<UIWindow> window = keyWindow();
  Ref<UIViewController> controller = controllerInCharge(window);
  // Without a controller this question is skipped, and the delegate's mask alone can stop the
  // rotation.
  if (controller != nullptr && !objc_msgSend<bool>(controller, selector("shouldAutorotate"))) {
    return false;
  }
  // Each orientation is the number of its bit in the mask: orientation 3 tests 1 << 3 = 8.
  if ((supportedOrientations(window) & (1UL << orientation)) == 0) return false;
  // The old value is saved for the notification. The new one is stored before the window and its
  // controllers are told, so code they run reads the new orientation.
  const UIInterfaceOrientation previous = statusBarOrientation_;
  statusBarOrientation_ = orientation;
  if (window != nullptr) {
    window->fitToScreen();
    if (Ref<UIViewController> root = window->rootViewController()) {
      UIViewController::sendWillAnimateRotation(root, orientation, duration);
    }
  }
  post(UIApplicationDidChangeStatusBarOrientationNotification,
       {{"UIApplicationStatusBarOrientationUserInfoKey", previous}});
  return true;
}

void UIApplication::sendEvent(const Ref<UIEvent>& event) {
  if (event == nullptr) return;
  // Windows are gathered first and listed once, so two touches in the same window deliver the
  // event to it once. The list holds them strongly while earlier windows handle the event. Touches
  // without a window are skipped.
  std::vector<Ref<UIWindow>> targets;
  for (const Ref<UITouch>& touch : event->allTouches()) {
    Ref<UIWindow> window = touch->window();
    if (window && std::find(targets.begin(), targets.end(), window) == targets.end()) {
      targets.push_back(window);
    }
  }
  for (const Ref<UIWindow>& window : targets) window->sendEvent(event);
}

bool UIApplication::sendAction_to_from_forEvent(SEL action, const Ref<NSObject>& target,
                                                const Ref<NSObject>& sender,
                                                const Ref<UIEvent>& event) {
  if (action == nullptr) return false;
  Ref<NSObject> receiver = target;
  // The chain is searched only when no target was given. A given target that does not answer the
  // action is not replaced by another; the test after the loop returns false.
  for (Ref<UIResponder> each = UIResponder::firstResponder(); !receiver && each;
       each = each->nextResponder()) {
    if (each->respondsToSelector(action)) receiver = each;
  }
  if (receiver == nullptr || !receiver->respondsToSelector(action)) return false;
  const std::string_view name = sel_getName(action);
  // The colons in the selector's name give its number of arguments: "tap" takes none, "tap:" the
  // sender, "tap:event:" the sender and the event. With three or more nothing is sent and the
  // answer is false.
  const auto colons = std::count(name.begin(), name.end(), ':');
  if (colons == 0) objc_msgSend(receiver, action);
  if (colons == 1) objc_msgSend(receiver, action, sender);
  if (colons == 2) objc_msgSend(receiver, action, sender, Ref<NSObject>(event));
  return colons <= 2;
}
