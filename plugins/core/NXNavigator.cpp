/*
 * Answers a page's questions about screen areas, status bar, cookies, permissions and signature,
 * and carries out the matching changes. Queries read live values from the shared application, the
 * device settings, MVRCore and the application's settings and return them as text; setters check
 * the type of the page's argument and quietly ignore one that does not fit. Settings are mostly
 * read through activeApp(), which prefers the core's current application to the plugin's own,
 * whereas shortcuts are made for the plugin's own. The helpers at the top hold the calculations
 * and take their inputs as parameters where they can, so the methods below mainly gather values
 * and encode results.
 */
#include "plugins/core/NXNavigator.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRShortcutServer.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/CryptoLibrary.h"
#include "platform/foundation/NSCharacterSet.h"
#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NumberCast.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/URLParts.h"
#include "platform/graphics/UIColorCSS.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(NXNavigator) {
  builder.action<&NXNavigator::getSafeAreaInsets>("getSafeAreaInsets:")
      .action<&NXNavigator::getCookie>("getCookie:")
      .action<&NXNavigator::isBackground>("isBackground:")
      .action<&NXNavigator::hasSplashscreen>("hasSplashscreen:")
      .action<&NXNavigator::getStatusBarStyle>("getStatusBarStyle:")
      .action<&NXNavigator::getUiStyle>("getUiStyle:")
      .action<&NXNavigator::getStatusBarBackground>("getStatusBarBackground:")
      .action<&NXNavigator::getStatusbarHeight>("getStatusbarHeight:")
      .action<&NXNavigator::isImmersedStatusbar>("isImmersedStatusbar:")
      .action<&NXNavigator::hasNotchInScreen>("hasNotchInScreen:")
      .action<&NXNavigator::setUserAgent>("setUserAgent:")
      .action<&NXNavigator::getUserAgent>("getUserAgent:")
      .action<&NXNavigator::isFullScreen>("isFullScreen:")
      .action<&NXNavigator::checkPermission>("checkPermission:")
      .action<&NXNavigator::getOrientation>("getOrientation:")
      .action<&NXNavigator::getSignature>("getSignature:")
      .action<&NXNavigator::isRoot>("isRoot:")
      .action<&NXNavigator::isSimulator>("isSimulator:")
      .action<&NXNavigator::setCookie>("setCookie:")
      .action<&NXNavigator::removeCookie>("removeCookie:")
      .action<&NXNavigator::removeSessionCookie>("removeSessionCookie:")
      .action<&NXNavigator::removeAllCookie>("removeAllCookie:")
      .action<&NXNavigator::createShortcut>("createShortcut:")
      .action<&NXNavigator::closeSplashscreen>("closeSplashscreen:")
      .action<&NXNavigator::setFullscreen>("setFullscreen:")
      .action<&NXNavigator::setStatusBarStyle>("setStatusBarStyle:")
      .action<&NXNavigator::setStatusBarBackground>("setStatusBarBackground:")
      .action<&NXNavigator::requestPermission>("requestPermission:");
}

namespace {
using Json = nlohmann::ordered_json;

constexpr double kStatusBarInset = 20;  // points: the bar of a device without a home area
constexpr long kNotchedStatusBarHeight = 44;
constexpr long kFullScreenEvent = 13;
// Value of the "statusBarMode" setting that counts as immersive; a missing setting reads as 0 and
// does not.
constexpr long kImmersiveMode = 2;
constexpr long kEdgeOff = 2;
constexpr double kSplashCloseDelay = 0.1;  // seconds
constexpr const char* kShortcutBase = "http://127.0.0.1:13131/mKsHotCut.html";
// Escaped in the shortcut query besides what a query may never hold.
constexpr const char* kShortcutEscaped = "!*'();:@&=+$,/?%#[] ";

SEL sel(const char* name) {
  return sel_registerName(name);
}

std::string textAt(const Ref<NXMethod>& method, std::size_t index) {
  return NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(index));
}

// The fallback covers three cases: no application, no such key, and a value that is not a number.
// The text "2" therefore gives the fallback, not 2.
long numberSetting(const Ref<MVRAppContext>& app, const char* key, long fallback) {
  if (app == nullptr) return fallback;
  auto found = app->settings().find(key);
  return found != app->settings().end() && found->is_number() ? nx_numberAs<long>(*found)
                                                              : fallback;
}

// The manifest's safe-area code of one edge ("safearea": {"top": 2, ...}); 2 turns it off.
bool edgeOff(const Ref<MVRAppContext>& app, const char* edge) {
  if (app == nullptr) return false;
  auto area = app->settings().find("safearea");
  if (area == app->settings().end() || !area->is_object()) return false;
  auto code = area->find(edge);
  // Only the number 2 counts: {"top": 2} turns the top edge off, while 1, the text "2" or a
  // missing edge leaves it on.
  return code != area->end() && code->is_number() && nx_numberAs<long>(*code) == kEdgeOff;
}

// NSString's boolValue: leading blanks, then an optional sign and zeros, then Y, y, T, t or
// a digit 1-9 means YES.
bool textBoolValue(const std::string& text) {
  // Traced: " +007" loses the blank, the sign and the zeros and stops at 7, so it is true; "0"
  // runs out of characters and is false; "no" stops at n and is false.
  std::size_t i = text.find_first_not_of(" \t\n");
  if (i == std::string::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

struct Permission {
  const char* name;
  const char* owner;
  const char* method;
};
// The names must stay in lower case, because permissionState lowercases the page's name before it
// compares. Each method is called without arguments and must return a std::string word.
constexpr Permission kPermissions[] = {
    {"camera", "NXCamera", "authorizationStatusForVideoType"},
    {"contacts", "NXContacts", "authorizationStatus"},
    {"gallery", "NXGallery", "authorizationStatus"},
    {"location", "NXGeolocation", "locationAuthorized"},
    {"notifition", "NXPush", "notificationAuthorized"},
    {"record", "NXRecord", "authorizationStatusForRecord"},
};

// The numbers are indexes into the texts of textOfState, so the two must change together. A word
// that matches none of the three gives 3, "unknown".
long stateOfWord(const std::string& word) {
  if (word == g_mvr_string_authorized) return 0;
  if (word == g_mvr_string_denied) return 1;
  if (word == g_mvr_string_notDetermined) return 2;
  return 3;
}

std::string textOfState(long state) {
  static const char* const texts[] = {"authorized", "denied", "undetermined", "unknown"};
  // stateOfWord yields 0 to 3 only, so the bounds test merely guards the array; a page gets
  // "unsupported" from permissionState, for a name the table lacks.
  return state >= 0 && state <= 3 ? texts[state] : "unsupported";
}

// The owner answers through a class method found by name; a class that is not linked in or
// that does not answer gives no word.
std::string ownerWord(const Permission& permission) {
  Class owner = NSClassFromString(permission.owner);
  if (owner == nullptr) return "";
  SEL method = sel(permission.method);
  // Class methods live in the metaclass; asking the class itself would test its instance methods
  // and miss them.
  if (!class_respondsToSelector(objc_getMetaClass(permission.owner), method)) return "";
  return objc_msgSend<std::string>(owner, method);
}

std::string md5Hex(const std::string& text) {
  const CryptoLibrary* crypto = CryptoLibrary::load();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // EVP_Digest answers 1 on success. A library that cannot be loaded and a failed digest both give
  // an empty text, which callers have to take as "no hash".
  if (crypto == nullptr || crypto->EVP_Digest(text.data(), text.size(), digest, &length,
                                              crypto->EVP_md5(), nullptr) != 1) {
    return "";
  }
  std::string hex;
  // Two hex digits and the terminator. The digits are padded, so byte 10 becomes "0a" and the 16
  // bytes of an MD5 always give 32 characters.
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

// The application identifier a provisioning text grants, without the account prefix; empty
// when the text has no such entry. Without a dot there is no prefix and the value stays.
std::string provisionedIdentifier(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("application-identifier") == std::string::npos) continue;
    // The value is expected on the line right after its key. Only the first line that names the
    // key is used; if its value cannot be read, the search does not go on.
    if (!std::getline(lines, line)) return "";
    const auto open = line.find("<string>");
    const auto close = line.find("</string>");
    if (open == std::string::npos || close == std::string::npos || close < open) return "";
    // 8 is the length of "<string>". In "<string>T1.a.b</string>" the tags start at 0 and 14, so 6
    // characters from position 8 are taken, "T1.a.b", and cutting after the first dot leaves
    // "a.b".
    std::string value = line.substr(open + 8, close - open - 8);
    const auto dot = value.find('.');
    return dot == std::string::npos ? value : value.substr(dot + 1);
  }
  return "";
}

// A snapshot of everything the area depends on, filled by safeArea(), so the functions below
// compute from it without asking the device.
struct SafeAreaInputs {
  UIEdgeInsets insets;
  UIInterfaceOrientation orientation;
  bool tablet;
  bool titleAppendsStatusBar;
  bool immersive;
  bool fullScreen;
  bool off[4];  // top, left, bottom, right
};

// The first four entries are what the page should keep free after its settings are applied; the
// device entries ignore the page's edge codes.
Json insetsJson(const UIEdgeInsets& page, const UIEdgeInsets& device) {
  auto f = [](double value) { return static_cast<float>(value); };
  return Json{{"top", f(page.top)},
              {"left", f(page.left)},
              {"bottom", f(page.bottom)},
              {"right", f(page.right)},
              {"deviceTop", f(device.top)},
              {"deviceLeft", f(device.left)},
              {"deviceBottom", f(device.bottom)},
              {"deviceRight", f(device.right)}};
}

Json portraitArea(const SafeAreaInputs& in) {
  const UIEdgeInsets& i = in.insets;
  const bool home = i.bottom > 0;
  // A bottom inset is the sign of a home area. Without one, both page and device get the fixed 20
  // points on top, whatever the edge codes say.
  if (!home) return insetsJson({kStatusBarInset, 0, 0, 0}, {kStatusBarInset, 0, 0, 0});
  // The top code counts only in immersive mode and outside full screen, the bottom code always.
  // With insets of 44 on top and 34 at the bottom and the top off in immersive mode, the page gets
  // 0 and 34 while the device entries stay 44 and 34.
  const bool hideTop = in.immersive && !in.fullScreen && in.off[0];
  return insetsJson({hideTop ? 0 : i.top, 0, in.off[2] ? 0 : i.bottom, 0}, i);
}

Json landscapeArea(const SafeAreaInputs& in) {
  const UIEdgeInsets& i = in.insets;
  const bool home = i.bottom > 0;
  // In landscape a top inset exists only for a tablet whose title bar adds the status bar height;
  // otherwise both top values are 0.
  const bool barShown = in.tablet && in.titleAppendsStatusBar;
  UIEdgeInsets page{!in.off[0] && barShown ? kStatusBarInset : 0, 0, 0, 0};
  if (home) {
    page.left = in.off[1] ? 0 : i.left;
    page.bottom = in.off[2] ? 0 : i.bottom;
    page.right = in.off[3] ? 0 : i.right;
  }
  UIEdgeInsets device{barShown ? kStatusBarInset : 0, 0, 0, 0};
  // For a phone with insets of 44 left, 21 bottom and 44 right and the left edge off, the page
  // gets 0, 21 and 44, and the device keeps 44, 21 and 44. With the bar shown, the device's own
  // top inset replaces the fixed 20 points.
  if (home) device = barShown ? i : UIEdgeInsets{0, i.left, i.bottom, i.right};
  return insetsJson(page, device);
}

// 1 and 2 are UIKit's portrait orientations, 3 and 4 its landscape ones. An unknown orientation,
// 0, gives zero for all eight entries.
Json safeAreaOf(const SafeAreaInputs& in) {
  if (in.orientation == 1 || in.orientation == 2) return portraitArea(in);
  if (in.orientation == 3 || in.orientation == 4) return landscapeArea(in);
  return insetsJson({}, {});
}
}  // namespace

Ref<MVRAppContext> NXNavigator::activeApp() const {
  // The result can still be null when neither application exists, so it has to be tested before
  // use.
  if (auto current = MVRCore::Instance()->currentApp()) return current;
  return appContext();
}

UIEdgeInsets NXNavigator::windowSafeAreaInsets() {
  // The window's own insets win. Before there is a key window the device settings stand in, chosen
  // by orientation because the insets change sides when the device is turned.
  if (auto window = UIApplication::sharedApplication()->keyWindow())
    return window->safeAreaInsets();
  const UIDeviceSettings& device = UIDeviceSettings::current();
  return UIInterfaceOrientationIsLandscape(
             UIApplication::sharedApplication()->statusBarOrientation())
             ? device.safeAreaInsetsLandscape
             : device.safeAreaInsets;
}

// The stand-in has no device model codes: a phone with a home area is one of the notched
// models whose status bar is 44 points.
bool NXNavigator::isNotchedDevice() {
  return UIDeviceSettings::current().safeAreaInsets.bottom > 0;
}

// Safe area, status bar and screen.

Json NXNavigator::safeArea() const {
  auto app = activeApp();
  SafeAreaInputs in{};
  in.insets = windowSafeAreaInsets();
  in.orientation = UIApplication::sharedApplication()->statusBarOrientation();
  in.tablet = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
  // Title bars belong to the window manager; a frame without one answers NO.
  in.titleAppendsStatusBar =
      objc_msgSend<bool>(JSFrameContext(), sel("isTitleNViewAppendStatusbarHeight"));
  in.immersive = numberSetting(app, "statusBarMode", 0) == kImmersiveMode;
  in.fullScreen = MVRCore::Instance()->isFullScreen();
  // The order must match SafeAreaInputs::off, which the area functions read by index: 0 is top, 1
  // left, 2 bottom, 3 right.
  const char* edges[] = {"top", "left", "bottom", "right"};
  for (int e = 0; e < 4; ++e) in.off[e] = edgeOff(app, edges[e]);
  return safeAreaOf(in);
}

std::string NXNavigator::getSafeAreaInsets(Ref<NXMethod>) {
  return resultWithJSON(safeArea());
}

std::string NXNavigator::isBackground(Ref<NXMethod>) {
  const bool background =
      UIApplication::sharedApplication()->applicationState() == UIApplicationStateBackground;
  return background ? "true" : "false";
}

std::string NXNavigator::hasSplashscreen(Ref<NXMethod>) {
  auto app = activeApp();
  // Only an application that reports its splash as closed gives "false"; without an application
  // the answer is "true".
  return app != nullptr && app->splashClosed() ? "false" : "true";
}

std::string NXNavigator::getStatusBarStyle(Ref<NXMethod>) {
  const long style = MVRCore::Instance()->getStatusBarStyle();
  return resultWithString(style == 1 || style == 2 ? g_mvr_string_light : g_mvr_string_dark);
}

std::string NXNavigator::getUiStyle(Ref<NXMethod>) {
  long style = 0;
  // UIKit state belongs to the main thread. The call waits for the block, so capturing the local
  // style by reference is valid and its value is set when the answer is built.
  MVRCore::syncRunInMainThread([&style] {
    auto window = UIApplication::sharedApplication()->keyWindow();
    style = objc_msgSend<long>(window, sel("userInterfaceStyle"));
  });
  return resultWithString(style == 2 ? g_mvr_string_dark : g_mvr_string_light);
}

std::string NXNavigator::getStatusBarBackground(Ref<NXMethod>) {
  auto app = activeApp();
  return resultWithString(UIColorCSS::CSSColor(app ? app->statusBarColor() : nullptr));
}

std::string NXNavigator::getStatusbarHeight(Ref<NXMethod>) {
  return resultWithInt(isNotchedDevice() ? kNotchedStatusBarHeight
                                         : static_cast<long>(kStatusBarInset));
}

std::string NXNavigator::isImmersedStatusbar(Ref<NXMethod>) {
  return resultWithBool(numberSetting(activeApp(), "statusBarMode", 0) == kImmersiveMode);
}

std::string NXNavigator::hasNotchInScreen(Ref<NXMethod>) {
  // The device settings describe the upright device and the window its present state; a home area
  // in either one is enough.
  return resultWithBool(isNotchedDevice() || windowSafeAreaInsets().bottom > 0);
}

std::string NXNavigator::isFullScreen(Ref<NXMethod>) {
  return resultWithBool(MVRCore::Instance()->isFullScreen());
}

std::string NXNavigator::getOrientation(Ref<NXMethod>) {
  // The answer is an angle in degrees. An unknown orientation is answered like upright portrait,
  // with 0.
  switch (UIApplication::sharedApplication()->statusBarOrientation()) {
    case UIInterfaceOrientationPortraitUpsideDown:
      return resultWithInt(180);
    case UIInterfaceOrientationLandscapeRight:
      return resultWithInt(90);
    case UIInterfaceOrientationLandscapeLeft:
      return resultWithInt(-90);
    default:
      return resultWithInt(0);
  }
}

std::string NXNavigator::isRoot(Ref<NXMethod>) {
  // Looked up by name, so an application without this class answers false.
  Class info = NSClassFromString("KJDeviceInfo");
  return resultWithBool(info != nullptr && objc_msgSend<bool>(info, sel("__isRoot")));
}

std::string NXNavigator::isSimulator(Ref<NXMethod>) {
  return resultWithBool(false);
}

void NXNavigator::setFullscreen(Ref<NXMethod> method) {
  const Json& flag = method->getArgumentAtIndex(0);
  if (!flag.is_number() && !flag.is_boolean()) return;
  const bool full = flag.is_boolean() ? flag.get<bool>() : flag.get<double>() != 0;
  auto core = MVRCore::Instance();
  // The state is set before the event goes out, so a handler that asks isFullScreen() gets the new
  // value. Any number but 0 means full screen; a text never gets this far.
  core->setFullScreen(full);
  core->handleSysEvent_withObject(kFullScreenEvent, NSNumber::numberWithLong(full ? 1 : 0));
}

void NXNavigator::setStatusBarStyle(Ref<NXMethod> method) {
  const Json& style = method->getArgumentAtIndex(0);
  if (!style.is_string()) return;
  // The word is compared in lower case and without outer blanks, so "UIStatusBarStyleDefault"
  // matches; a word added below has to be written in lower case too.
  const std::string word = ASCIIText::lowercased(ASCIIText::trimmed(style.get<std::string>()));
  auto core = MVRCore::Instance();
  if (word == "uistatusbarstyleblackopaque" || word == g_mvr_string_light ||
      word == "uistatusbarstyleblacktranslucent") {
    core->setStatusBarStyle(UIStatusBarStyleLightContent);
  } else if (word == "uistatusbarstyledefault" || word == g_mvr_string_dark) {
    core->setStatusBarStyle(UIStatusBarStyleDarkContent);
  }
  // An unknown word leaves the core's style as it was, but the application still receives that
  // current style.
  if (auto app = activeApp()) app->setStatusBarStyle(core->getStatusBarStyle());
}

void NXNavigator::setStatusBarBackground(Ref<NXMethod> method) {
  const Json& css = method->getArgumentAtIndex(0);
  if (!css.is_string()) return;
  if (auto app = activeApp())
    app->setStatusBarColor(UIColorCSS::colorWithCSS(css.get<std::string>()));
}

// Splash screen and user agent.

void NXNavigator::closeSplashscreen(Ref<NXMethod>) {
  std::fprintf(stderr, "JSWindow_closeSplashscreen\n");
  // Held weakly, so the pending timer does not keep the application alive; if it is gone after the
  // delay, nothing happens.
  WeakRef<MVRAppContext> app = activeApp();
  dispatch_after(kSplashCloseDelay, dispatch_get_main_queue(), [app] {
    if (auto strong = app.lock()) strong->doCloseSplashscreen();
  });
}

std::string NXNavigator::setUserAgent(Ref<NXMethod> method) {
  const Json& agent = method->getArgumentAtIndex(0);
  const Json& flag = method->getArgumentAtIndex(1);
  // The flag defaults to true and is changed only by a text, a number or a boolean. The three
  // tests exclude each other, so their order does not matter: "0", 0 and false all give false,
  // null keeps true.
  bool check = true;
  if (flag.is_string()) check = textBoolValue(flag.get<std::string>());
  if (flag.is_number()) check = flag.get<double>() != 0;
  if (flag.is_boolean()) check = flag.get<bool>();
  auto app = activeApp();
  if (agent.is_string() && app != nullptr) {
    // The block captures locals by reference, which works only because this call returns after the
    // block has run.
    MVRCore::syncRunInMainThread(
        [&] { app->setCustumUserArgent_check(agent.get<std::string>(), check); });
  }
  return resultWithNull();
}

std::string NXNavigator::getUserAgent(Ref<NXMethod>) {
  auto app = activeApp();
  return app != nullptr ? app->userAgent() : "";
}

// Cookies of the shared store.

std::string NXNavigator::getCookie(Ref<NXMethod> method) {
  const std::string url = textAt(method, 0);
  if (!URLParts::parse(url)) return resultWithNull();
  std::string joined;
  for (const auto& cookie : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(url)) {
    // The separator goes before each cookie but the first, giving "a=1; b=2". No cookies and an
    // unreadable address are both answered as null.
    if (!joined.empty()) joined += "; ";
    joined += cookie->name() + "=" + cookie->value();
  }
  return joined.empty() ? resultWithNull() : joined;
}

void NXNavigator::setCookie(Ref<NXMethod> method) {
  const std::string url = textAt(method, 0);
  const Json& cookie = method->getArgumentAtIndex(1);
  if (!cookie.is_string() || !URLParts::parse(url)) return;
  NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookies(
      NSHTTPCookie::cookiesWithSetCookieList(cookie.get<std::string>(), url));
}

void NXNavigator::removeCookie(Ref<NXMethod> method) {
  const std::string url = textAt(method, 0);
  if (URLParts::parse(url))
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteCookiesForURL(url);
}

void NXNavigator::removeSessionCookie(Ref<NXMethod>) {
  NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteSessionCookies();
}

void NXNavigator::removeAllCookie(Ref<NXMethod>) {
  NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteAllCookies();
}

// Permissions.

std::string NXNavigator::permissionState(const std::string& name) {
  const std::string wanted = ASCIIText::lowercased(name);
  for (const Permission& permission : kPermissions) {
    // "Camera" is lowercased, finds the first entry, asks NXCamera for its word and turns that
    // into one of the four texts.
    if (wanted == permission.name) return textOfState(stateOfWord(ownerWord(permission)));
  }
  return "unsupported";
}

std::string NXNavigator::checkPermission(Ref<NXMethod> method) {
  return resultWithString(permissionState(textAt(method, 0)));
}

void NXNavigator::requestPermission(Ref<NXMethod> method) {
  const std::string callbackId = textAt(method, 1);
  if (!callbackId.empty()) toSucessCallback_withJSON(callbackId, Json{{"result", "unsupported"}});
}

// Signature.

std::string NXNavigator::signatureOf(const std::string& packagePath, const std::string& bundleID) {
  // The bundle identifier serves only when the provisioning file cannot be opened. A file that
  // opens but grants no identifier leaves identity empty; there is no return to the bundle
  // identifier.
  std::string identity = bundleID;
  std::ifstream file(packagePath + "/" + kProvisioningFile, std::ios::binary);
  if (file) {
    std::ostringstream bytes;
    bytes << file.rdbuf();
    identity = file.bad() ? "" : provisionedIdentifier(bytes.str());
  }
  // Empty stays empty, because hashing an empty text would give an ordinary-looking signature.
  return identity.empty() ? "" : md5Hex(identity);
}

std::string NXNavigator::getSignature(Ref<NXMethod>) {
  auto app = activeApp();
  if (app == nullptr) return resultWithString("");
  const std::string bundleID =
      NXPluginParamHelper::getStringValueInDict_forKey(app->settings(), kBundleIdentifierSetting);
  return resultWithString(signatureOf(app->appInfo()->wwwPath(), bundleID));
}

// Home-screen shortcuts.

// Compact, not indented: indentation grows with depth times lines, and every escaped blank
// triples. Options too long for the page server go without a query, like unserialisable ones.
std::string NXNavigator::shortcutAddress(const Json& options) {
  std::string text;
  try {
    text = options.dump();
  } catch (const Json::exception&) {
    return kShortcutBase;  // text that is not UTF-8 cannot be serialised
  }
  // Escaping never shortens a text, so one that is already too long is turned away before the work
  // of encoding it.
  if (text.size() > MVRShortcutServer::kMaxQuery) return kShortcutBase;
  const NSCharacterSet allowed =
      NSCharacterSet::URLQueryAllowedCharacterSet().byRemoving(kShortcutEscaped);
  std::string query = PercentEncoding::encode(text, allowed);
  // Checked again because an escaped byte takes three characters: {"a":1} has 7 characters, of
  // which 5 are escaped, so the query has 17.
  if (query.size() > MVRShortcutServer::kMaxQuery) return kShortcutBase;
  return std::string(kShortcutBase) + "?" + query;
}

Json NXNavigator::shortcutOptions(const Json& given) const {
  Json options = given.is_object() ? given : Json::object();
  auto app = appContext();
  if (app == nullptr) return options;
  // The identifier overwrites whatever the page gave, as do the stream mark and "testver" below;
  // name and icon are filled in only when the page left them out.
  options[g_mvr_string_appid] = app->appInfo()->appID();
  if (!app->isStreamApp()) return options;
  options[g_mvr_string_stream] = true;
  if (!options.contains(g_mvr_string_name)) options[g_mvr_string_name] = app->appInfo()->name();
  if (!options.contains(g_mvr_string_icon)) {
    options[g_mvr_string_icon] = app->appInfo()->wwwPath() + "/icon.png";
  }
  options["testver"] =
      NXPluginParamHelper::getBoolValueInDict_forKey_defalut(app->settings(), "testVersion", false);
  return options;
}

void NXNavigator::createShortcut(Ref<NXMethod> method) {
  const Json options = shortcutOptions(method->getArgumentAtIndex(0));
  const std::string address = shortcutAddress(options);
  auto core = MVRCore::Instance();
  auto app = appContext();
  // This refusal concerns stream applications only and returns before the callback, so the page
  // gets no answer.
  if (!core->isCanCreateShortCut() && app != nullptr && app->isStreamApp()) return;
  Json answer{{"result", "unknown"}, {"sure", false}};
  auto application = UIApplication::sharedApplication();
  if (objc_msgSend<bool>(application, sel("canOpenURL:"), address)) {
    // The address points at this very device, so the server has to be listening before the address
    // is opened; in the other order the page could fail to load.
    core->startHttpServerForShortcut();
    core->setIsCreateShortCut(true);
    objc_msgSend<bool>(application, sel("openURL:"), address);
  } else {
    answer["code"] = -1;
  }
  const std::string callbackId = textAt(method, 1);
  if (!callbackId.empty()) {
    // Both outcomes are sent with the ERROR status, so a page tells them apart by "code": it is -1
    // when the address could not be opened and absent otherwise.
    sendResult(callbackId, MVRPluginResult::resultWithStatus(MVRCommandStatus::ERROR, answer));
  }
}

void NXNavigator::onAppFrameWillClose(const Ref<MVRCoreAppFrame>&) {
  // From here on appContext() is null, and methods that need an application depend on the core's
  // current one or on their null tests.
  setJSFrameContext(nullptr);
  setAppContext(nullptr);
}
