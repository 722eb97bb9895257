/*
 * Carries UIKit's application callbacks to the MVRCore engine and the engine's display requests
 * back to the web container. Launching initialises the engine with this object as its delegate,
 * builds the window, container and navigation controller, and queues the engine's start. From then
 * on system callbacks go out as event numbers with an optional payload, while status-bar,
 * home-indicator and full-screen calls are passed to h5ViewContoller_. The engine has to be
 * initialised before the container is created, because the container reads the engine's settings
 * in its init().
 */
#include "app/AppDelegate.h"

#include "host/MVRCore.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSBlock.h"
#include "platform/uikit/UIScreen.h"

OBJC_IMPLEMENT(AppDelegate) {
  // Callers find these methods by selector string, where each colon stands for one argument, so a
  // changed signature needs its string changed too.
  builder
      .method<&AppDelegate::application_didFinishLaunchingWithOptions>(
          "application:didFinishLaunchingWithOptions:")
      .method<&AppDelegate::applicationDidBecomeActive>("applicationDidBecomeActive:")
      .method<&AppDelegate::applicationWillResignActive>("applicationWillResignActive:")
      .method<&AppDelegate::applicationDidEnterBackground>("applicationDidEnterBackground:")
      .method<&AppDelegate::applicationWillEnterForeground>("applicationWillEnterForeground:")
      .method<&AppDelegate::applicationWillTerminate>("applicationWillTerminate:")
      .method<&AppDelegate::application_openURL_options>("application:openURL:options:")
      .method<&AppDelegate::application_performActionForShortcutItem_completionHandler>(
          "application:performActionForShortcutItem:completionHandler:")
      .method<&AppDelegate::application_continueUserActivity_restorationHandler>(
          "application:continueUserActivity:restorationHandler:")
      .method<&AppDelegate::application_supportedInterfaceOrientationsForWindow>(
          "application:supportedInterfaceOrientationsForWindow:")
      .method<&AppDelegate::startMainApp>("startMainApp")
      .method<&AppDelegate::showWXdebugHud>("showWXdebugHud")
      .method<&AppDelegate::getStatusBarHidden>("getStatusBarHidden")
      .method<&AppDelegate::setStatusBarHidden>("setStatusBarHidden:")
      .method<&AppDelegate::getStatusBarStyle>("getStatusBarStyle")
      .method<&AppDelegate::setStatusBarStyle>("setStatusBarStyle:")
      .method<&AppDelegate::setHomeIndicatorAutoHidden>("setHomeIndicatorAutoHidden:")
      .method<&AppDelegate::wantsFullScreen>("wantsFullScreen:")
      .adopts("MVRCoreDelegate")
      .adopts("UIApplicationDelegate");
}

bool AppDelegate::application_didFinishLaunchingWithOptions(const Ref<UIApplication>&,
                                                            const Ref<NSObject>& options) {
  // self() is handed over before h5ViewContoller_ exists, so a delegate call made during this step
  // meets the null checks in the forwarders below. The result is only returned at the end: the
  // window is built whether it is true or false.
  bool launched = MVRCore::initEngineWihtOptions_withRunMode_withDelegate(options, 0, self());
  window_ = std::static_pointer_cast<UIWindow>(
      std::make_shared<UIWindow>()->initWithFrame(UIScreen::mainScreen()->bounds()));
  h5ViewContoller_ = objc_new<ViewController>();
  rootViewController_ =
      std::make_shared<UINavigationController>()->initWithRootViewController(h5ViewContoller_);
  startMainApp();
  window_->setRootViewController(rootViewController_);
  window_->makeKeyAndVisible();
  showWXdebugHud();
  return launched;
}

// Going to the home screen sends 15 and then 2, and coming back sends 3 and then 16; a brief
// interruption such as a system alert sends just 15 and 16.
void AppDelegate::applicationDidBecomeActive(const Ref<UIApplication>&) {
  MVRCore::handleSysEvent_withObject_class(16, nullptr);
}

void AppDelegate::applicationWillResignActive(const Ref<UIApplication>&) {
  MVRCore::handleSysEvent_withObject_class(15, nullptr);
}

void AppDelegate::applicationDidEnterBackground(const Ref<UIApplication>&) {
  MVRCore::handleSysEvent_withObject_class(2, nullptr);
}

void AppDelegate::applicationWillEnterForeground(const Ref<UIApplication>&) {
  MVRCore::handleSysEvent_withObject_class(3, nullptr);
}

// Shuts the engine down directly instead of sending an event number. The system does not call this
// when it kills an app that is already suspended, so saved state must not depend on it.
void AppDelegate::applicationWillTerminate(const Ref<UIApplication>&) {
  MVRCore::destoryEngine();
}

bool AppDelegate::application_openURL_options(const Ref<UIApplication>&, const Ref<NSObject>& url,
                                              const Ref<NSObject>& options) {
  // One payload slot carries both values: the URL at index 0, the options at index 1.
  MVRCore::handleSysEvent_withObject_class(5, NSArray::arrayWithObjects({url, options}));
  return true;
}

void AppDelegate::application_performActionForShortcutItem_completionHandler(
    const Ref<UIApplication>&, const Ref<NSObject>& item, const Ref<NSBlock>& completion) {
  MVRCore::handleSysEvent_withObject_class(14, item);
  // UIKit expects this block to be called once the action is handled; true is reported whatever
  // the engine did with the item.
  objc_callBlock(completion, true);
}

bool AppDelegate::application_continueUserActivity_restorationHandler(
    const Ref<UIApplication>&, const Ref<NSObject>& activity, const Ref<NSBlock>& restoration) {
  MVRCore::handleSysEvent_withObject_class(21, activity);
  // A null object offers UIKit no responders to restore the activity into.
  objc_callBlock(restoration, Ref<NSObject>());
  return true;
}

// The controller reported as showing decides first, so one with its own mask can differ from the
// engine's. With a null argument or no such controller the engine's setting is used. When the
// container itself is showing, both routes give the same mask, since it reads that setting too.
unsigned long AppDelegate::application_supportedInterfaceOrientationsForWindow(
    const Ref<UIApplication>& application, const Ref<UIWindow>& window) {
  if (application != nullptr && window != nullptr) {
    if (auto showing = UIViewController::currentShowingViewController()) {
      return showing->supportedInterfaceOrientations();
    }
  }
  return MVRCore::Instance()->settings()->supportedInterfaceOrientations();
}

// The engine starts on a later turn of the main queue, once launching has returned and the
// window is visible.
void AppDelegate::startMainApp() {
  dispatch_async(dispatch_get_main_queue(), [] { MVRCore::Instance()->start(); });
}

void AppDelegate::showWXdebugHud() {
  NSNotificationCenter::defaultCenter().postNotificationName("wxDebugModeopenHub");
}

// Before launching has made the root controller these answer zero and do nothing, as a
// message to nil does on the device.
bool AppDelegate::getStatusBarHidden() {
  return h5ViewContoller_ != nullptr && h5ViewContoller_->getStatusBarHidden();
}
void AppDelegate::setStatusBarHidden(bool hidden) {
  if (h5ViewContoller_ != nullptr) h5ViewContoller_->setStatusBarHidden(hidden);
}
long AppDelegate::getStatusBarStyle() {
  return h5ViewContoller_ != nullptr ? h5ViewContoller_->getStatusBarStyle() : 0;
}
void AppDelegate::setStatusBarStyle(long style) {
  if (h5ViewContoller_ != nullptr) h5ViewContoller_->setStatusBarStyle(style);
}
void AppDelegate::setHomeIndicatorAutoHidden(bool hidden) {
  if (h5ViewContoller_ != nullptr) h5ViewContoller_->setHomeIndicatorAutoHidden(hidden);
}
void AppDelegate::wantsFullScreen(bool full) {
  if (h5ViewContoller_ != nullptr) h5ViewContoller_->wantsFullScreen(full);
}
