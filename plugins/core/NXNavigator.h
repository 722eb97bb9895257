#pragma once

#include <string>

#include "host/NXPlugin.h"
#include "platform/uikit/UIKitTypes.h"

// What a page learns about and changes in its surroundings: safe-area insets, the status bar,
// full screen, the splash screen, cookies of the shared store, the user agent, orientation,
// the application's signature, home-screen shortcuts and the state of the permissions other
// modules own. It keeps no state of its own. Synchronous methods answer the JSON text of the
// result helpers, or plain text where the page expects it (cookies, user agent, background
// and splash); the others answer nothing, except `createShortcut:` and `requestPermission:`,
// which answer their callback once on the calling thread. May be called off the main thread:
// user-interface reads and writes go through the host's main-thread runner.
class NXNavigator : public NXPlugin {
  OBJC_CLASS(NXNavigator, NXPlugin);

  // The package file that carries the signing identity, and the setting used without it.
  static constexpr const char* kProvisioningFile = "embedded.mobileprovision";
  static constexpr const char* kBundleIdentifierSetting = "bundleIdentifier";

  std::string getSafeAreaInsets(Ref<NXMethod> method);
  std::string getCookie(Ref<NXMethod> method);
  std::string isBackground(Ref<NXMethod> method);
  std::string hasSplashscreen(Ref<NXMethod> method);
  std::string getStatusBarStyle(Ref<NXMethod> method);
  std::string getUiStyle(Ref<NXMethod> method);
  std::string getStatusBarBackground(Ref<NXMethod> method);
  std::string getStatusbarHeight(Ref<NXMethod> method);
  std::string isImmersedStatusbar(Ref<NXMethod> method);
  std::string hasNotchInScreen(Ref<NXMethod> method);
  std::string setUserAgent(Ref<NXMethod> method);
  std::string getUserAgent(Ref<NXMethod> method);
  std::string isFullScreen(Ref<NXMethod> method);
  std::string checkPermission(Ref<NXMethod> method);
  std::string getOrientation(Ref<NXMethod> method);
  std::string getSignature(Ref<NXMethod> method);
  std::string isRoot(Ref<NXMethod> method);
  std::string isSimulator(Ref<NXMethod> method);

  void setCookie(Ref<NXMethod> method);
  void removeCookie(Ref<NXMethod> method);
  void removeSessionCookie(Ref<NXMethod> method);
  void removeAllCookie(Ref<NXMethod> method);
  void createShortcut(Ref<NXMethod> method);
  void closeSplashscreen(Ref<NXMethod> method);
  void setFullscreen(Ref<NXMethod> method);
  void setStatusBarStyle(Ref<NXMethod> method);
  void setStatusBarBackground(Ref<NXMethod> method);
  void requestPermission(Ref<NXMethod> method);

  void onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) override;

  // The permission text for a name: "authorized", "denied", "undetermined", "unknown" (no
  // owner, or an answer outside the host's words) or "unsupported" (a name outside the table).
  static std::string permissionState(const std::string& name);
  // The signature of a package folder: the MD5 (lower-case hex) of the provisioned
  // application identifier without its account prefix, else of the bundle identifier.
  static std::string signatureOf(const std::string& packagePath, const std::string& bundleID);
  // The address of the shortcut page for these options.
  static std::string shortcutAddress(const Json& options);

 private:
  Ref<MVRAppContext> activeApp() const;
  nlohmann::ordered_json safeArea() const;
  Json shortcutOptions(const Json& given) const;
  static UIEdgeInsets windowSafeAreaInsets();
  static bool isNotchedDevice();
};
