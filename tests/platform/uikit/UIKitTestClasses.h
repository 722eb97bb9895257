// Delegates and controllers written the way the application writes its own, for the UIKit
// tests: registered by name, reached only through the runtime.
#pragma once

#include <string>
#include <vector>

#include "platform/objc/NSBlock.h"
#include "platform/uikit/UIAcceleration.h"
#include "platform/uikit/UIAccelerometer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

// Every call the system made to any test delegate, as "selector" or "selector value".
std::vector<std::string>& uikitTestLog();

class UIKitTestAppDelegate : public UIResponder {
  OBJC_CLASS(UIKitTestAppDelegate, UIResponder);

  bool application_didFinishLaunchingWithOptions(Ref<UIApplication> application,
                                                 Ref<NSObject> options);
  void applicationDidBecomeActive(Ref<UIApplication>);
  void applicationWillResignActive(Ref<UIApplication>);
  void applicationDidEnterBackground(Ref<UIApplication>);
  void applicationWillEnterForeground(Ref<UIApplication>);
  void applicationWillTerminate(Ref<UIApplication>);
  void applicationDidReceiveMemoryWarning(Ref<UIApplication>);
  bool application_openURL_options(Ref<UIApplication>, Ref<NSObject> url, Ref<NSObject> options);
  void application_performActionForShortcutItem_completionHandler(Ref<UIApplication>,
                                                                  Ref<NSObject> item,
                                                                  Ref<NSBlock> completion);
  bool application_continueUserActivity_restorationHandler(Ref<UIApplication>,
                                                           Ref<NSObject> activity,
                                                           Ref<NSBlock> restoration);
  unsigned long application_supportedInterfaceOrientationsForWindow(Ref<UIApplication>,
                                                                    Ref<UIWindow> window);

  // What the next launch builds and answers, and the orientations it allows.
  static bool launchAnswer;
  static UIInterfaceOrientationMask allowedOrientations;
};

// A delegate that answers no optional method at all.
class UIKitTestSilentDelegate : public NSObject {
  OBJC_CLASS(UIKitTestSilentDelegate, NSObject);
};

class UIKitTestSensorDelegate : public NSObject {
  OBJC_CLASS(UIKitTestSensorDelegate, NSObject);

  void accelerometer_didAccelerate(Ref<UIAccelerometer> accelerometer,
                                   Ref<UIAcceleration> acceleration);
  std::vector<double> xs;
};

// A navigation controller class that a test gives methods at run time, as a category would.
class UIKitTestNavigation : public UINavigationController {
  OBJC_CLASS(UIKitTestNavigation, UINavigationController);
};

// A controller with settable preferences that counts its hooks.
class UIKitTestController : public UIViewController {
 public:
  void loadView() override;
  void viewDidLoad() override { ++viewDidLoadCalls; }
  bool prefersStatusBarHidden() const override { return hidden; }
  UIStatusBarStyle preferredStatusBarStyle() const override { return style; }
  bool shouldAutorotate() const override { return autorotates; }
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override { return mask; }

  int loadViewCalls = 0;
  int viewDidLoadCalls = 0;
  bool makesNoView = false;
  bool hidden = false;
  UIStatusBarStyle style = UIStatusBarStyleDefault;
  bool autorotates = true;
  UIInterfaceOrientationMask mask = UIInterfaceOrientationMaskAll;
};
