#pragma once

#include "app/ViewController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIWindow.h"

class NSBlock;

// Starts the host engine and stays between the system and the host for the whole run: every
// life-cycle event goes to the engine as a numbered system event, and the engine's
// status-bar and full-screen requests go to the root view controller.
class AppDelegate : public UIResponder {
  OBJC_CLASS(AppDelegate, UIResponder);

  bool application_didFinishLaunchingWithOptions(const Ref<UIApplication>& application,
                                                 const Ref<NSObject>& options);
  void applicationDidBecomeActive(const Ref<UIApplication>& application);
  void applicationWillResignActive(const Ref<UIApplication>& application);
  void applicationDidEnterBackground(const Ref<UIApplication>& application);
  void applicationWillEnterForeground(const Ref<UIApplication>& application);
  void applicationWillTerminate(const Ref<UIApplication>& application);
  bool application_openURL_options(const Ref<UIApplication>& application, const Ref<NSObject>& url,
                                   const Ref<NSObject>& options);
  void application_performActionForShortcutItem_completionHandler(
      const Ref<UIApplication>& application, const Ref<NSObject>& item,
      const Ref<NSBlock>& completion);
  bool application_continueUserActivity_restorationHandler(const Ref<UIApplication>& application,
                                                           const Ref<NSObject>& activity,
                                                           const Ref<NSBlock>& restoration);
  unsigned long application_supportedInterfaceOrientationsForWindow(
      const Ref<UIApplication>& application, const Ref<UIWindow>& window);
  void startMainApp();
  void showWXdebugHud();

  // The engine's delegate requests, forwarded unchanged to the root view controller.
  bool getStatusBarHidden();
  void setStatusBarHidden(bool hidden);
  long getStatusBarStyle();
  void setStatusBarStyle(long style);
  void setHomeIndicatorAutoHidden(bool hidden);
  void wantsFullScreen(bool full);

  const Ref<UIWindow>& window() const { return window_; }
  const Ref<UINavigationController>& rootViewController() const { return rootViewController_; }
  const Ref<ViewController>& h5ViewContoller() const { return h5ViewContoller_; }

 private:
  Ref<UIWindow> window_;
  Ref<UINavigationController> rootViewController_;
  Ref<ViewController> h5ViewContoller_;
};
