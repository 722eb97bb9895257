/*
 * Tests the navigator plugin against a simulated device: safe areas, permissions, cookies, the app
 * signature, the status bar, app state and shortcuts. Calls enter through the harness; their
 * effects are read back from the results, the shared UIApplication, the engine and a delegate
 * object that records what the engine asks of it. Much of this state belongs to the process, so
 * the fixture rebuilds the app and resets UIApplication for each test, and some tests restart it
 * with other manifest settings. Shortcut tests also fetch the page from a real server on the
 * loopback address.
 */
#include "plugins/core/NXNavigator.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRShortcutServer.h"
#include "host/MVRStrings.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/harness/TestApp.h"

// The permission owners of modules not written yet, registered by name as those modules will
// be; the contacts module answers from the device's permissions.
namespace owners {
// The answers that the owner classes below give; a test sets them before asking the plugin.
std::string camera, gallery, location, record;
}
// Defines a class and registers one class method under the method's own spelling, since the plugin
// finds both by name at run time. A renamed method would therefore still compile but no longer be
// found.
#define PERMISSION_OWNER(Name, Method, word)             \
  class Name : public NSObject {                         \
    OBJC_CLASS(Name, NSObject);                          \
    static std::string Method() { return owners::word; } \
  };                                                     \
  OBJC_IMPLEMENT(Name) {                                 \
    builder.classMethod<&Name::Method>(#Method);         \
  }
PERMISSION_OWNER(NXCamera, authorizationStatusForVideoType, camera)
PERMISSION_OWNER(NXGallery, authorizationStatus, gallery)
PERMISSION_OWNER(NXGeolocation, locationAuthorized, location)
PERMISSION_OWNER(NXRecord, authorizationStatusForRecord, record)

// The engine's delegate, standing in for the application delegate.
class TestCoreDelegate : public NSObject {
  OBJC_CLASS(TestCoreDelegate, NSObject);
  bool getStatusBarHidden() const { return fullScreen; }
  // The request is stored in the field that getStatusBarHidden reports, so full screen and a
  // hidden status bar are one state here.
  void wantsFullScreen(bool full) { fullScreen = full; }
  long getStatusBarStyle() const { return style; }
  void setStatusBarStyle(long value) { style = value; }
  bool fullScreen = false;
  long style = 0;
};
// The engine reaches the delegate by these selector names. Those that take an argument end in a
// colon, and a name without it would be a different selector.
OBJC_IMPLEMENT(TestCoreDelegate) {
  builder.method<&TestCoreDelegate::getStatusBarHidden>("getStatusBarHidden")
      .method<&TestCoreDelegate::wantsFullScreen>("wantsFullScreen:")
      .method<&TestCoreDelegate::getStatusBarStyle>("getStatusBarStyle")
      .method<&TestCoreDelegate::setStatusBarStyle>("setStatusBarStyle:");
}

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The replacement methods are plain functions without state of their own, so the title answer is
// switched through this global.
bool g_titleAppendsStatusBar = false;
bool frameTitleFlag(const MVRCoreAppFrame*) {
  return g_titleAppendsStatusBar;
}
bool refuseURL(const UIApplication*, const std::string&) {
  return false;
}
// 2 is the dark value of UIUserInterfaceStyle.
long darkStyle(const UIWindow*) {
  return 2;
}

class NavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override { start(Json::object()); }
  void TearDown() override {
    // The app goes before the shared UIApplication is reset, so nothing in it is left using the
    // old state.
    app.reset();
    UIApplication::resetForTesting();
    g_titleAppendsStatusBar = false;
  }
  // A fresh application with these manifest settings, on a default device.
  void start(Json settings) {
    app.reset();
    UIApplication::resetForTesting();
    app = std::make_unique<TestApp>(Json{{"Navigator", "NXNavigator"}}, std::move(settings));
    // The engine gets the delegate after the new app exists. Without it, status bar and
    // full-screen requests would have nowhere to be recorded.
    MVRCore::initEngineWihtOptions_withRunMode_withDelegate(nullptr, 0, delegate);
    // The delegate outlives restarts within a test, so its fields are cleared by hand.
    delegate->fullScreen = false;
    delegate->style = 0;
  }
  std::string sync(const std::string& action, Json arguments = Json::array()) {
    return app->callSync("Navigator." + action, std::move(arguments));
  }
  void call(const std::string& action, Json arguments = Json::array()) {
    app->call("Navigator." + action, std::move(arguments));
  }
  Json safeArea() { return Json::parse(sync("getSafeAreaInsets")); }

  Ref<TestCoreDelegate> delegate = objc_new<TestCoreDelegate>();
  std::unique_ptr<TestApp> app;
};

TEST_F(NavigatorTest, SafeAreaFollowsOrientationIdiomFullScreenAndEdgeCodes) {
  // Installed once for the whole table; the cases change the answer through the global flag.
  objc_addCategoryMethod<&frameTitleFlag>(MVRCoreAppFrame::class_(),
                                          "isTitleNViewAppendStatusbarHeight");
  // The insets of a device with a home button: a 20 point status bar and no home area at the
  // bottom.
  const Json noHome = {{"top", 20}, {"left", 0}, {"bottom", 0}, {"right", 0}};
  const Json flatLandscape = {{"top", 0}, {"left", 0}, {"bottom", 0}, {"right", 0}};
  const Json immersiveTopOff = {{"statusBarMode", 2}, {"safearea", {{"top", 2}}}};
  struct Case {
    // Named in failure messages, since the rows share the same assertions.
    const char* name;
    long orientation;
    Json device;
    Json settings;
    bool fullScreen;
    bool title;
    std::array<float, 8> expected;  // top left bottom right, then the device's four
  };
  // The first four numbers follow the settings, the last four describe the device and ignore them.
  // Code 2 turns an edge off and code 1 leaves it on, so the bottom stays 21 in "landscape sides
  // off". Turning the top off in portrait also needs an immersive bar and no full screen: the top
  // falls from 47 to 0, but stays 47 once full screen is on. In landscape a title bar gives a
  // tablet a top of 20, while a phone stays at 0.
  const Case cases[] = {
      {"portrait without home area",
       1,
       {{"safeAreaInsets", noHome}},
       {},
       false,
       false,
       {20, 0, 0, 0, 20, 0, 0, 0}},
      {"portrait with home area", 1, {}, {}, false, false, {47, 0, 34, 0, 47, 0, 34, 0}},
      {"upside down", 2, {}, {}, false, false, {47, 0, 34, 0, 47, 0, 34, 0}},
      {"immersive bar, top off", 1, {}, immersiveTopOff, false, false, {0, 0, 34, 0, 47, 0, 34, 0}},
      {"immersive bar, top off, full screen",
       1,
       {},
       immersiveTopOff,
       true,
       false,
       {47, 0, 34, 0, 47, 0, 34, 0}},
      {"top off without immersive bar",
       1,
       {},
       {{"safearea", {{"top", 2}}}},
       false,
       false,
       {47, 0, 34, 0, 47, 0, 34, 0}},
      {"bottom off",
       1,
       {},
       {{"safearea", {{"bottom", 2}}}},
       false,
       false,
       {47, 0, 0, 0, 47, 0, 34, 0}},
      {"landscape phone", 3, {}, {}, false, true, {0, 47, 21, 47, 0, 47, 21, 47}},
      {"landscape tablet with title bar",
       3,
       {{"idiom", "pad"}},
       {},
       false,
       true,
       {20, 47, 21, 47, 0, 47, 21, 47}},
      {"landscape tablet, top off",
       3,
       {{"idiom", "pad"}},
       {{"safearea", {{"top", 2}}}},
       false,
       true,
       {0, 47, 21, 47, 0, 47, 21, 47}},
      {"landscape tablet without title bar",
       4,
       {{"idiom", "pad"}},
       {},
       false,
       false,
       {0, 47, 21, 47, 0, 47, 21, 47}},
      {"landscape sides off",
       4,
       {},
       {{"safearea", {{"left", 2}, {"right", 2}, {"bottom", 1}}}},
       false,
       false,
       {0, 0, 21, 0, 0, 47, 21, 47}},
      {"landscape without home area, tablet, title bar",
       3,
       {{"idiom", "pad"}, {"safeAreaInsetsLandscape", flatLandscape}},
       {},
       false,
       true,
       {20, 0, 0, 0, 20, 0, 0, 0}},
      {"landscape without home area, phone",
       3,
       {{"safeAreaInsetsLandscape", flatLandscape}},
       {},
       false,
       true,
       {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  const char* keys[] = {"top",       "left",       "bottom",       "right",
                        "deviceTop", "deviceLeft", "deviceBottom", "deviceRight"};
  for (const Case& c : cases) {
    // An empty brace pair in the table makes a null Json, which is replaced by an empty object
    // here and for the device below.
    start(c.settings.is_null() ? Json::object() : c.settings);
    ASSERT_TRUE(
        UIDeviceSettings::current().applyJSON(c.device.is_null() ? Json::object() : c.device));
    // The app starts in portrait, orientation 1, so those rows need no rotation.
    if (c.orientation != 1) {
      ASSERT_TRUE(UIApplication::sharedApplication()->simulateRotation(c.orientation));
    }
    // Set after start, which clears the field. The title flag is not cleared there, so each row
    // sets it again.
    delegate->fullScreen = c.fullScreen;
    g_titleAppendsStatusBar = c.title;
    const Json area = safeArea();
    ASSERT_EQ(area.size(), 8u) << c.name;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(area[keys[k]], c.expected[k]) << c.name << " " << keys[k];
  }
}

TEST_F(NavigatorTest, PermissionsAreAskedOfTheirOwnersByClassName) {
  owners::camera = g_mvr_string_authorized;
  // The contacts owner reads the device's permissions, and a restricted status is reported to the
  // page as denied.
  DevicePermissions::current().setStatus("contacts", DevicePermissions::Status::restricted);
  owners::gallery = g_mvr_string_denied;
  owners::location = g_mvr_string_notDetermined;
  owners::record = "maybe";
  // Names match in any letter case. An owner's answer outside the known set, like "maybe", becomes
  // "unknown", while a name that is not recognised, an empty one or a number gives "unsupported".
  struct Case {
    Json name;
    const char* answer;
  } cases[] = {
      {"camera", "authorized"}, {"Camera", "authorized"},     {"CAMERA", "authorized"},
      {"gallery", "denied"},    {"LOCATION", "undetermined"}, {"record", "unknown"},
      {"contacts", "denied"},   {"NOTIFITION", "unknown"},    {"microphone", "unsupported"},
      {"", "unsupported"},      {42, "unsupported"},
  };
  for (const Case& c : cases) {
    // Synchronous answers arrive as JSON text, so the expected word is dumped to gain its quotes.
    EXPECT_EQ(sync("checkPermission", Json{c.name}), Json(c.answer).dump()) << c.name;
  }
  EXPECT_EQ(sync("checkPermission"), R"("unsupported")");
  // The permissions are shared by the process, so the restricted contacts status is removed again.
  DevicePermissions::resetForTesting();

  // The request reports success with the result "unsupported", although checking the same
  // permission gives "authorized". The second call has a number for its callback id, so it gets no
  // answer and "cb" stays last in the transcript.
  call("requestPermission", Json{"CAMERA", "cb"});
  call("requestPermission", Json{"CAMERA", 5});
  EXPECT_EQ(
      app->results("cb"),
      Json::parse(R"([{"status":1,"message":{"result":"unsupported"},"keepCallback":false}])"));
  EXPECT_EQ(app->transcript().back().value("callbackId", ""), "cb");
}

TEST_F(NavigatorTest, CookiesGoThroughTheSharedStore) {
  auto store = NSHTTPCookieStorage::sharedHTTPCookieStorage();
  // The store is shared by the process, so cookies from earlier tests would spoil the counts.
  store->deleteAllCookies();
  const std::string site = "https://example.com/path";
  EXPECT_EQ(sync("getCookie", Json{site}), "null");
  // Without an age a cookie lasts for the session; Max-Age makes the next one persistent.
  call("setCookie", Json{site, "a=1"});
  call("setCookie", Json{site, "b=2; Max-Age=3600"});
  call("setCookie", Json{"https://other.org/", "c=3"});
  call("setCookie", Json{site, 7});
  call("setCookie", Json{"not a url", "d=4"});
  EXPECT_EQ(sync("getCookie", Json{site}), "a=1; b=2");
  EXPECT_EQ(sync("getCookie", Json{7}), "null");
  EXPECT_EQ(sync("getCookie", Json{"nowhere"}), "null");
  // Three of the five calls stored something: the numeric value and the text that is not a URL
  // were dropped.
  EXPECT_EQ(store->cookies().size(), 3u);

  // Session cookies of all hosts go, so a and c disappear and b stays.
  call("removeSessionCookie");
  EXPECT_EQ(sync("getCookie", Json{site}), "b=2");
  call("removeCookie", Json{site});
  EXPECT_EQ(sync("getCookie", Json{site}), "null");
  EXPECT_EQ(sync("getCookie", Json{"https://other.org/"}), "null");  // a session cookie too
  call("setCookie", Json{site, "e=5"});
  call("removeAllCookie");
  EXPECT_TRUE(store->cookies().empty());
}

TEST(NavigatorSignature, ComesFromTheProvisioningProfileOrTheBundleIdentifier) {
  const char* root = std::getenv("ORVO_FIXTURES");
  // The fixture folder can be set from the environment; otherwise the path is relative to the
  // working directory.
  const fs::path fixture = fs::path(root ? root : "tests/fixtures") / "navigator";
  // The profile in the folder wins over the bundle identifier passed beside it.
  EXPECT_EQ(NXNavigator::signatureOf(fixture.string(), "ignored.id"),
            "a163ec9b9996caee009dcdac1b7e0722");  // MD5 of "com.example.app"

  const fs::path folder = fs::temp_directory_path() / "orvo-signature-test";
  fs::create_directories(folder);
  // Overwrites the profile on each use and returns the signature, so the cases below differ in the
  // profile's text alone.
  auto profile = [&](const std::string& text) {
    std::ofstream(folder / NXNavigator::kProvisioningFile, std::ios::binary) << text;
    return NXNavigator::signatureOf(folder.string(), "com.example");
  };
  // An identifier without a prefix before a dot is still accepted and digested.
  EXPECT_EQ(profile("<key>application-identifier</key>\n<string>noprefix</string>"),
            "409489a98df92619c07f39b648fb5f3b");
  // A profile that exists but yields no identifier gives an empty signature. It does not fall back
  // to the bundle identifier, although one is passed.
  EXPECT_EQ(profile("<key>application-identifier</key>"), "");
  EXPECT_EQ(profile("<key>application-identifier</key>\n<data>x</data>"), "");
  EXPECT_EQ(profile("no identifier at all"), "");
  // Once the profile is gone the bundle identifier is digested instead, and an empty one gives an
  // empty signature, not the digest of nothing.
  fs::remove(folder / NXNavigator::kProvisioningFile);
  EXPECT_EQ(NXNavigator::signatureOf(folder.string(), "com.example"),
            "d0b17419f33be62aa5340fec07269030");
  EXPECT_EQ(NXNavigator::signatureOf(folder.string(), ""), "");
  fs::remove_all(folder);
}

TEST_F(NavigatorTest, SignatureOfTheRunningApplication) {
  // The default test app has neither a profile nor a bundle identifier.
  EXPECT_EQ(sync("getSignature"), R"("")");
  start(Json{{"bundleIdentifier", "com.example"}});
  EXPECT_EQ(sync("getSignature"), R"("d0b17419f33be62aa5340fec07269030")");
}

TEST_F(NavigatorTest, StatusBarAndFullScreenGoThroughTheEngine) {
  // Surrounding white space and letter case do not matter, and the two older black style names
  // count as light.
  for (const char* light :
       {" light ", "\tUIStatusBarStyleBlackOpaque", "uistatusbarstyleblacktranslucent"}) {
    // Back to the default before each name, so that a value left by the previous one cannot pass
    // the check.
    delegate->style = 0;
    call("setStatusBarStyle", Json{light});
    EXPECT_EQ(delegate->style, 1) << light;
    EXPECT_EQ(sync("getStatusBarStyle"), R"("light")");
    EXPECT_EQ(app->context()->statusBarStyle(), 1);
  }
  // 3 is the dark content style of UIStatusBarStyle; the default, 0, is not used for it.
  call("setStatusBarStyle", Json{"DARK"});
  EXPECT_EQ(delegate->style, 3);
  EXPECT_EQ(sync("getStatusBarStyle"), R"("dark")");
  call("setStatusBarStyle", Json{"purple"});
  call("setStatusBarStyle", Json{1});
  // An unknown name or a number leaves the style as it was.
  EXPECT_EQ(delegate->style, 3);

  EXPECT_EQ(sync("isFullScreen"), "false");
  // Text is not accepted as a flag here: no event is raised and the mode stays off.
  call("setFullscreen", Json{"yes"});
  EXPECT_TRUE(MVRCore::Instance()->sysEvents().empty());
  call("setFullscreen", Json{1});
  EXPECT_EQ(sync("isFullScreen"), "true");
  call("setFullscreen", Json{0});
  EXPECT_FALSE(delegate->fullScreen);
  const auto events = MVRCore::Instance()->sysEvents();
  ASSERT_EQ(events.size(), 2u);
  // Both accepted calls raise event 13 with the new state as an NSNumber, first 1 and then 0.
  EXPECT_EQ(events[0].first, 13);
  EXPECT_EQ(std::dynamic_pointer_cast<NSNumber>(events[0].second)->longValue(), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<NSNumber>(events[1].second)->longValue(), 0);

  EXPECT_EQ(sync("getStatusBarBackground"), R"("")");
  // An opaque colour reads back as upper-case hex, a translucent one as rgba without spaces.
  call("setStatusBarBackground", Json{"#ff8000"});
  EXPECT_EQ(sync("getStatusBarBackground"), R"("#FF8000")");
  call("setStatusBarBackground", Json{"rgba(0, 0, 255, 0.5)"});
  EXPECT_EQ(sync("getStatusBarBackground"), R"x("rgba(0,0,255,0.5)")x");

  EXPECT_EQ(sync("getStatusbarHeight"), "44");
  EXPECT_EQ(sync("hasNotchInScreen"), "true");
  EXPECT_EQ(sync("isImmersedStatusbar"), "false");
  start(Json{{"statusBarMode", 2}});
  // Applied after start, which brings the default device back. A bottom inset of 0 means no home
  // area, which is why the notch answer turns false.
  UIDeviceSettings::current().applyJSON(Json{{"safeAreaInsets", {{"top", 20}, {"bottom", 0}}}});
  EXPECT_EQ(sync("getStatusbarHeight"), "20");
  EXPECT_EQ(sync("hasNotchInScreen"), "false");
  EXPECT_EQ(sync("isImmersedStatusbar"), "true");
}

TEST_F(NavigatorTest, DeviceAndApplicationState) {
  // The last turn returns to portrait, so 0 is also seen as the result of a rotation and not just
  // as the starting value.
  struct Turn {
    long orientation;
    const char* degrees;
  } turns[] = {{2, "180"}, {3, "90"}, {4, "-90"}, {1, "0"}};
  EXPECT_EQ(sync("getOrientation"), "0");
  for (const Turn& turn : turns) {
    ASSERT_TRUE(UIApplication::sharedApplication()->simulateRotation(turn.orientation));
    EXPECT_EQ(sync("getOrientation"), turn.degrees);
  }
  EXPECT_EQ(sync("isSimulator"), "false");
  EXPECT_EQ(sync("isRoot"), "false");
  EXPECT_EQ(sync("getUiStyle"), R"("light")");
  // The style is asked before a key window exists, then with one, and finally with a window class
  // that reports dark, so the answer follows the window.
  auto window = objc_new<UIWindow>();
  window->initWithFrame(UIScreen::mainScreen()->bounds());
  window->makeKeyAndVisible();
  EXPECT_EQ(sync("getUiStyle"), R"("light")");
  objc_addCategoryMethod<&darkStyle>(UIWindow::class_(), "userInterfaceStyle");
  EXPECT_EQ(sync("getUiStyle"), R"("dark")");

  EXPECT_EQ(sync("isBackground"), "false");
  UIApplication::sharedApplication()->simulateEnterBackground();
  EXPECT_EQ(sync("isBackground"), "true");

  EXPECT_EQ(sync("hasSplashscreen"), "true");
  call("closeSplashscreen");
  // The splash screen closes after a delay: it is still there at 0.05 s and gone by 0.11 s on the
  // virtual clock.
  app->advance(0.05);
  EXPECT_EQ(sync("hasSplashscreen"), "true");
  app->advance(0.06);
  EXPECT_EQ(sync("hasSplashscreen"), "false");

  const std::string agent = sync("getUserAgent");
  EXPECT_NE(agent.find("iPhone OS 17_0"), std::string::npos) << agent;
  EXPECT_NE(agent.find(MVRAppContext::kUserAgentMarker), std::string::npos);
  // The second argument decides whether the marker is appended. Left out or "yes" adds it; false,
  // "no" and 0 do not. The rows run in order on one app: the last passes a number as the agent, so
  // "Plain/4" from the row before stays.
  struct Agent {
    Json arguments;
    std::string expected;
  } agents[] = {
      {Json{"Custom/2"}, std::string("Custom/2 ") + MVRAppContext::kUserAgentMarker},
      {Json{"Plain/1", false}, "Plain/1"},
      {Json{"Plain/2", "no"}, "Plain/2"},
      {Json{"Checked/3", "yes"}, std::string("Checked/3 ") + MVRAppContext::kUserAgentMarker},
      {Json{"Plain/4", 0}, "Plain/4"},
      {Json{42, false}, "Plain/4"},
  };
  for (const Agent& a : agents) {
    EXPECT_EQ(sync("setUserAgent", a.arguments), "null");
    EXPECT_EQ(sync("getUserAgent"), a.expected) << a.arguments;
  }
}

// Write callback for libcurl. It must return the number of bytes it took, because any other count
// makes the transfer fail.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Returns the HTTP status, or 0 when the transfer itself failed, so an unreachable server cannot
// be mistaken for a 404. The call blocks this thread, so the page has to be served from another
// one.
long fetch(const std::string& url, std::string& body) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  // Keeps the test from hanging if the server accepts the connection but never replies.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return status;
}

TEST_F(NavigatorTest, ShortcutOpensTheLoopbackPageAndAlwaysAnswersUnknown) {
  call("createShortcut", Json{{{"name", "Mine </script>"}, {"extra", 1}}, "cb"});
  EXPECT_EQ(
      app->results("cb"),
      Json::parse(
          R"([{"status":2,"message":{"result":"unknown","sure":false},"keepCallback":false}])"));
  const auto& opened = UIApplication::sharedApplication()->openedURLs();
  ASSERT_EQ(opened.size(), 1u);
  const std::string prefix = "http://127.0.0.1:13131/mKsHotCut.html?";
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
  ASSERT_EQ(opened[0].rfind(prefix, 0), 0u);
  const std::string query = opened[0].substr(prefix.size());
  // Reserved characters have to be escaped, or braces, quotes and ampersands in the JSON would
  // break up the query.
  EXPECT_EQ(query.find_first_of("!*'();:@&=+$,/?#[] {}\""), std::string::npos) << query;
  // The plugin passes the page's options through, including ones it does not know, and adds the
  // app id.
  EXPECT_EQ(Json::parse(*PercentEncoding::decode(query)),
            (Json{{"name", "Mine </script>"}, {"extra", 1}, {"appid", "TestApp"}}));
  EXPECT_TRUE(MVRCore::Instance()->isCreateShortCut());

  std::string page;
  ASSERT_EQ(fetch(opened[0], page), 200);
  EXPECT_NE(page.find(R"("appid":"TestApp")"), std::string::npos) << page;
  // The name reaches the title with its angle brackets escaped. Its raw form must not occur
  // anywhere in the page, where it would end a script element early.
  EXPECT_NE(page.find("<title>Mine &lt;/script&gt;</title>"), std::string::npos) << page;
  EXPECT_EQ(page.find("Mine </script>"), std::string::npos) << page;
  std::string other;
  EXPECT_EQ(fetch("http://127.0.0.1:13131/other.html", other), 404);

  // A device that cannot open the address adds the code -1 and opens nothing.
  Class application = UIApplication::class_();
  Method original = class_getInstanceMethod(application, sel_registerName("canOpenURL:"));
  // The original implementation is kept so that it can be put back right after the call; the class
  // is shared, and later tests need to open addresses.
  IMP openable = method_getImplementation(original);
  objc_addCategoryMethod<&refuseURL>(application, "canOpenURL:");
  // Options that are not an object do not stop the call, which still answers its callback.
  call("createShortcut", Json{"not options", "cb2"});
  class_replaceMethod(application, sel_registerName("canOpenURL:"), openable,
                      method_getTypeEncoding(original));
  EXPECT_EQ(
      app->results("cb2"),
      Json::parse(
          R"([{"status":2,"message":{"result":"unknown","sure":false,"code":-1},"keepCallback":false}])"));
  // The count is still that of the first shortcut.
  EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().size(), 1u);
}

TEST_F(NavigatorTest, ShortcutOptionsTravelCompactAndOversizedOnesGoWithoutAQuery) {
  Json deep = Json::array();
  // Wraps the array in itself 500 times, to show that deep nesting survives both writing and
  // escaping.
  for (int level = 0; level < 500; ++level) deep = Json::array({std::move(deep)});
  // The limit applies to the escaped text. A space becomes the three characters %20, so half the
  // limit in spaces takes one and a half times the limit and is refused, although the plain JSON
  // would be short enough.
  const struct {
    const char* label;
    Json options;
    bool carried;
  } cases[] = {
      {"deep", Json{{"deep", deep}}, true},
      {"long", Json{{"name", std::string(MVRShortcutServer::kMaxQuery, 'n')}}, false},
      {"long once escaped", Json{{"name", std::string(MVRShortcutServer::kMaxQuery / 2, ' ')}},
       false},
  };
  const std::string base = "http://127.0.0.1:13131/mKsHotCut.html";
  for (const auto& c : cases) {
    call("createShortcut", Json{c.options, c.label});
    EXPECT_EQ(app->results(c.label).at(0)["message"]["result"], "unknown") << c.label;
    const std::string opened = UIApplication::sharedApplication()->openedURLs().back();
    if (!c.carried) {
      // Oversized options are left out as a whole, not cut, and the page still opens.
      EXPECT_EQ(opened, base) << c.label;
      continue;
    }
    Json sent = c.options;
    // Added last because ordered Json keeps insertion order and the next check compares text, so a
    // different position or any extra white space would fail.
    sent["appid"] = "TestApp";
    ASSERT_EQ(opened.rfind(base + "?", 0), 0u) << c.label;
    EXPECT_EQ(*PercentEncoding::decode(opened.substr(base.size() + 1)), sent.dump()) << c.label;
  }
}

TEST_F(NavigatorTest, StreamApplicationsCarryTheirIdentityOrGetNoAnswerWhenForbidden) {
  start(Json{{"streamApp", true}, {"testVersion", true}});
  // The name is set on the app info after the start, and the plugin fills it in because the
  // options carry none.
  app->context()->appInfo()->setName("Streamed");
  call("createShortcut", Json{{{"icon", "mine.png"}}, "cb"});
  ASSERT_EQ(app->results("cb").size(), 1u);
  const std::string url = UIApplication::sharedApplication()->openedURLs().at(0);
  const Json options = Json::parse(*PercentEncoding::decode(url.substr(url.find('?') + 1)));
  // The page's icon is kept, and the app id, stream flag, name and test flag are added to it.
  EXPECT_EQ(options, (Json{{"icon", "mine.png"},
                           {"appid", "TestApp"},
                           {"stream", true},
                           {"name", "Streamed"},
                           {"testver", true}}));

  start(Json{{"streamApp", true}, {"canCreateShortCut", false}});
  call("createShortcut", Json{Json::object(), "cb"});
  // A forbidden shortcut ends without an answer, unlike the "unknown" result seen elsewhere.
  EXPECT_TRUE(app->results("cb").empty());
  EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());
}

TEST_F(NavigatorTest, AClosingFrameLeavesThePluginWithoutFrameOrApplication) {
  sync("isSimulator");
  auto plugin = app->frame()->pluginForFeature("Navigator");
  // A second frame is opened just to be closed. The plugin was fetched through the default frame,
  // yet it loses both its frame and its app context, so code that runs after a frame closes has to
  // expect null from either.
  app->frame("other");
  app->closeFrame("other");
  EXPECT_EQ(plugin->JSFrameContext(), nullptr);
  EXPECT_EQ(plugin->appContext(), nullptr);
}

}  // namespace
