#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/MVRAppContext.h"
#include "host/MVRCoreSettings.h"
#include "platform/foundation/Dispatch.h"
#include "platform/uikit/UIKitTypes.h"

// Posted on the main thread for every URL the application is asked to open (system event 5),
// the URL as object, before the WeChat handler of ZVPelvarHandleMediator sees it.
inline constexpr const char* MVRCoreOpenUrlNotification = "MVRCoreOpenUrlNotification";

class H5CoreImageLoader;

// The host engine: one per process. It starts the application, takes the system's events,
// runs blocks on its runners and forwards full-screen and status-bar requests to its
// delegate (the application delegate, protocol "MVRCoreDelegate").
class MVRCore final : public NSObject {
  OBJC_CLASS(MVRCore, NSObject);
  using Json = nlohmann::ordered_json;
  using Block = std::function<void()>;
  using Starter = std::function<void(MVRCore&)>;

  static Ref<MVRCore> Instance();

  // Creates the engine with its delegate (held weakly); answers whether it can run.
  static bool initEngineWihtOptions_withRunMode_withDelegate(const Ref<NSObject>& options,
                                                             long runMode,
                                                             const Ref<NSObject>& delegate);
  // What the engine does when it is created and when it starts. By default it reads the
  // process arguments and runs the application folder they name (MVRAppLauncher); tests
  // set their own.
  using Preparer = std::function<bool(MVRCore&)>;
  static void setPreparer(Preparer preparer);
  static void setStarter(Starter starter);
  void start();
  bool isStarted() const { return started_; }
  static void destoryEngine();

  // System events, recorded in order; the class-level entry goes to the instance. Event 5
  // (object: the URL, or [URL, options]) posts MVRCoreOpenUrlNotification and goes to the
  // mediator's WeChat handler; event 21 (object: the user activity) goes to that handler.
  static bool handleSysEvent_withObject_class(long event, const Ref<NSObject>& object);
  bool handleSysEvent_withObject(long event, const Ref<NSObject>& object);
  std::vector<std::pair<long, Ref<NSObject>>> sysEvents() const;
  void setSysEventListener(std::function<void(long, const Ref<NSObject>&)> listener);

  // Runners. Background blocks run one at a time in order; concurrent ones at once.
  static void runInBackgroud(Block block);
  static void runInBackgroudConcurrent(Block block);
  static void runInMainThread(Block block);
  // Runs the block on the main thread and waits; runs it at once on the main thread.
  static void syncRunInMainThread(const Block& block);

  // The process's item store (application font records among them), shared by every thread
  // under its own lock; null for a key never set.
  static Json getItemForKey(const std::string& key);
  static void setItem_forKey(Json item, const std::string& key);

  // How the engine was started (initEngineWihtOptions:withRunMode:withDelegate:); in mode 1
  // pages create no windows.
  long runMode() const { return runMode_; }
  const Ref<MVRCoreSettings>& settings() const { return settings_; }
  // Also applies the settings that bound every later read of outside JSON.
  void setSettings(Ref<MVRCoreSettings> settings);
  const Ref<MVRAppContext>& currentApp() const { return app_; }
  void setCurrentApp(Ref<MVRAppContext> app) { app_ = std::move(app); }
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  // The engine's image loader, made on first use. Main thread only.
  Ref<H5CoreImageLoader> imageLoader();
  const Ref<NSObject>& launchOptions() const { return launchOptionsObject_; }

  // Requests forwarded to the delegate when it answers them.
  void setFullScreen(bool fullScreen);
  bool isFullScreen() const;
  void setStatusBarStyle(long style);
  long getStatusBarStyle() const;
  void setStatusBarHidden(bool hidden);
  void setHomeIndicatorAutoHidden(bool hidden);
  // The manifest's "lockScreen", or the lock a full-screen player holds (class lockScreen /
  // unlockScreen, idempotent); a device orientation the host itself asks for
  // (rotateInterfaceForHost) turns the interface even while locked.
  bool lockScreen() const;
  static void lockScreen_class();
  static void unlockScreen_class();
  void rotateInterfaceForHost(long orientation);

  // The orientation and layout requests the players make of the host, in order
  // ("setTempOrientation: 16", "lockScreen", ...); orvo-app prints each to standard error.
  static void recordHostCall(const std::string& call);
  std::vector<std::string> hostCalls() const;
  void setHostCallListener(std::function<void(const std::string&)> listener);

  // Set while the user is away in another application to sign in, pay or share.
  void setIsOauth_Pay_Share(bool away) { isOauthPayShare_ = away; }
  bool isOauth_Pay_Share() const { return isOauthPayShare_; }
  // The application's universal link (the setting "universalLink"); empty without one.
  std::string getUniversalLink() const;

  // Whether a stream application may put a shortcut on the home screen (the setting
  // "canCreateShortCut", YES by default), and whether one is being created now.
  bool isCanCreateShortCut() const;
  void setIsCreateShortCut(bool creating) { isCreateShortCut_ = creating; }
  bool isCreateShortCut() const { return isCreateShortCut_; }
  // Starts the loopback page server the shortcut address points at (MVRShortcutServer).
  bool startHttpServerForShortcut();

  // The device's orientation and the window's safe-area insets for it (from the device
  // settings), read again by updateSafeArea. Main thread.
  void updateSafeArea();
  // Runs the native-rendered page's `nativeModuleCall(payload)` (see WXSDKInstance); nothing
  // when no page has that instance id. Blocks the caller; any thread.
  static std::optional<Json> callNativeModuleSyncWithPayload_inWeexInstance(
      const Json& payload, const std::string& instanceId);
  long statusBarOrientation() const;
  UIEdgeInsets windowSafeAreaInsets() const { return windowSafeArea_; }

  void setContainerView(const Ref<NSObject>& view) { containerView_ = view; }
  Ref<NSObject> containerView() const { return containerView_.lock(); }
  void setPersentViewController(const Ref<NSObject>& controller) { presenter_ = controller; }
  Ref<NSObject> persentViewController() const { return presenter_.lock(); }
  void showLoadingPage() { loadingPageShown_ = true; }
  bool loadingPageShown() const { return loadingPageShown_; }

 private:
  static Ref<MVRCore>& slot();
  static Starter& starter();
  static Preparer& preparer();

  WeakRef<NSObject> delegate_;
  Ref<NSObject> launchOptionsObject_;
  long runMode_ = 0;
  bool started_ = false;
  Ref<MVRCoreSettings> settings_ = MVRCoreSettings::make(Json::object());
  Ref<MVRAppContext> app_;
  mutable std::mutex eventsLock_;
  std::vector<std::pair<long, Ref<NSObject>>> events_;
  std::function<void(long, const Ref<NSObject>&)> eventListener_;
  WeakRef<NSObject> containerView_;
  WeakRef<NSObject> presenter_;
  bool loadingPageShown_ = false;
  bool isCreateShortCut_ = false;
  bool isOauthPayShare_ = false;
  Ref<H5CoreImageLoader> imageLoader_;
  UIEdgeInsets windowSafeArea_;
  bool screenLocked_ = false;
  bool rotatingForHost_ = false;
  std::vector<std::string> hostCalls_;
  std::function<void(const std::string&)> hostCallListener_;
};
