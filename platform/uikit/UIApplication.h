#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/uikit/UIKitTypes.h"
#include "platform/uikit/UIResponder.h"

class UIWindow;
class UIEvent;
class UIViewController;

inline constexpr const char* UIApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* UIApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";

// The application object: status bar, windows, life-cycle state, and the drivers through
// which tests and the runnable application inject the system's events. Each driver calls the
// delegate's optional method (through the runtime, whatever class the delegate is) when it
// answers it, and posts the device's notification on the default centre with the
// application as object. Main thread only.
class UIApplication : public UIResponder {
  OBJC_CLASS(UIApplication, UIResponder);

  // Made on first use unless UIApplicationMain installed one of another class first.
  static Ref<UIApplication> sharedApplication();
  static void setSharedApplication(Ref<UIApplication> application);
  // Restores every shared UIKit object and the device settings to their defaults.
  static void resetForTesting();

  // Held strongly, standing in for UIApplicationMain's own reference.
  Ref<NSObject> delegate() const { return delegate_; }
  void setDelegate(Ref<NSObject> delegate) { delegate_ = std::move(delegate); }

  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden);
  void setStatusBarHidden_withAnimation(bool hidden, UIStatusBarAnimation animation);
  // The animation of the last change of the bar's visibility.
  UIStatusBarAnimation lastStatusBarAnimation() const { return lastStatusBarAnimation_; }
  UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(UIStatusBarStyle style) { statusBarStyle_ = style; }
  void setStatusBarStyle_animated(UIStatusBarStyle style, bool animated);
  UIInterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
  UIApplicationState applicationState() const { return state_; }

  // The device's browser takes http and https addresses, the App Store itms-apps ones, and
  // the installed applications of the device settings ("apps") their own schemes.
  bool canOpenURL(const std::string& url) const;
  // Hands an address that can be opened to its application; the addresses opened so far are
  // kept in order (the latest 256) for tests and the runnable application's transcript.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }

  Ref<UIWindow> keyWindow() const { return keyWindow_.lock(); }
  // Live windows in the order they were initialised.
  std::vector<Ref<UIWindow>> windows() const;
  // Applies the preferences (hidden, style) of the controller now showing, with its update
  // animation; nothing when the device's controllers do not answer appearance updates.
  void updateStatusBarAppearance();

  // Launch: sends application:didFinishLaunchingWithOptions: to the delegate, then becomes
  // active. Answers the delegate's answer (YES when it has no such method).
  bool launchWithOptions(const Ref<NSObject>& options);
  bool isTerminated() const { return terminated_; }

  // Life-cycle drivers.
  void simulateBecomeActive();
  void simulateResignActive();
  void simulateEnterBackground();
  void simulateEnterForeground();
  // applicationWillTerminate: and the notification, once; UIApplicationMain's loop then ends.
  void terminate();
  // Answers the delegate's answer to application:openURL:options:, NO without one.
  bool simulateOpenURL(const Ref<NSObject>& url, const Ref<NSObject>& options);
  // The delegate gets a completion block "v@?B"; `completion` receives what it passes.
  void simulateShortcutItem(const Ref<NSObject>& item, std::function<void(bool)> completion);
  // The delegate gets a restoration block "v@?@"; answers the delegate's answer.
  bool simulateContinueUserActivity(const Ref<NSObject>& activity,
                                    std::function<void(Ref<NSObject>)> restoration);
  // The delegate, then the notification, then every controller in every window.
  void simulateMemoryWarning();
  // The device turns; the interface follows when the controller in charge (the key window's
  // root, or what it presents on top) should autorotate and it, and the delegate's
  // application:supportedInterfaceOrientationsForWindow: when answered, support the
  // orientation. Then the key window fits the screen, its root controller gets
  // willAnimateRotationToInterfaceOrientation:duration:, and the notification is posted.
  // Answers whether the interface rotated.
  bool simulateRotation(UIInterfaceOrientation orientation, double duration = 0.3);

  // Hands a touch event to the window of each of its touches (main thread).
  void sendEvent(const Ref<UIEvent>& event);
  // Sends `action` to `target`, or, with no target, to the first responder or its chain's
  // first member that answers it. The action takes nothing, the sender ("v@:@"), or the
  // sender and the event ("v@:@@"). Answers whether a receiver was found.
  bool sendAction_to_from_forEvent(SEL action, const Ref<NSObject>& target,
                                   const Ref<NSObject>& sender, const Ref<UIEvent>& event);

  // Whether the application asked for the lock screen's and the control centre's play
  // controls. Only recorded: the shared remote command centre delivers its commands either way.
  void beginReceivingRemoteControlEvents() { receivingRemoteControlEvents_ = true; }
  void endReceivingRemoteControlEvents() { receivingRemoteControlEvents_ = false; }
  bool isReceivingRemoteControlEvents() const { return receivingRemoteControlEvents_; }

  // For UIWindow.
  void addWindow(const Ref<UIWindow>& window);
  void setKeyWindow(const Ref<UIWindow>& window) { keyWindow_ = window; }

 private:
  void tellDelegate(const char* selector);
  void post(const char* name, const nlohmann::ordered_json& userInfo = nullptr);
  UIInterfaceOrientationMask supportedOrientations(const Ref<UIWindow>& window);

  Ref<NSObject> delegate_;
  bool statusBarHidden_ = false;
  UIStatusBarAnimation lastStatusBarAnimation_ = UIStatusBarAnimationNone;
  UIStatusBarStyle statusBarStyle_ = UIStatusBarStyleDefault;
  UIInterfaceOrientation statusBarOrientation_ = UIInterfaceOrientationPortrait;
  UIApplicationState state_ = UIApplicationStateInactive;
  std::vector<WeakRef<UIWindow>> windows_;
  WeakRef<UIWindow> keyWindow_;
  bool terminated_ = false;
  std::vector<std::string> openedURLs_;
  bool receivingRemoteControlEvents_ = false;
};
