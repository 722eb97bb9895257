// What a page reaches through the bridge: script-visible classes and, of those, script-visible
// methods. Host and module classes answer as if they did not exist.
#include <filesystem>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "plugins/core/KQLog.h"
#include "tests/plugins/core/bridge/BridgeTestClasses.h"
#include "tests/plugins/core/bridge/BridgeTestSupport.h"

namespace {

Json basic(Json value) {
  return Json{{"type", "basic"}, {"value", std::move(value)}};
}

TEST(BridgeScriptAccess, HostAndModuleClassesAreOutOfReach) {
  TestApp app(bridgeFeatures());
  for (const char* name : {"MVRLOG", "KQLog", "NXInvocation", "NXPlugin", "MVRAppContext",
                           "NXFFIArgument", "NSInvocation", "TestBridgeUnlisted"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bridgeCall(app, "import", Json{name}), Json::object());
    EXPECT_EQ(bridgeCall(app, "__inheritList", Json{name}), nullptr);
    EXPECT_EQ(bridgeCall(app, "__newObject", Json{name}), nullptr);
    for (const char* action : {"invoke", "__execStatic"}) {
      EXPECT_EQ(bridgeCall(app, action, Json{name, "new"}), nullptr);
      EXPECT_EQ(bridgeCall(app, action, Json{name, "alloc"}), nullptr);
    }
    bridgeCall(app, "__Instance", Json{"mine", name});
    EXPECT_EQ(bridgeCall(app, "__exec", Json{"mine", "init"}), nullptr);
  }
}

// The debug log's file set-up took a page-given path: a page could create or truncate files
// anywhere the process may write.
TEST(BridgeScriptAccess, ThePageCannotSetUpTheDebugLogAnywhere) {
  TestApp app(bridgeFeatures());
  KQLog::resetSharedInstance();
  auto outside = std::filesystem::temp_directory_path() / "orvo-bridge-outside";
  std::filesystem::remove_all(outside);
  Json path = Json{descriptor("string", outside.string())};
  EXPECT_EQ(bridgeCall(app, "invoke", Json{"KQLog", "sharedInstanceWithPath:", path}), nullptr);
  EXPECT_EQ(bridgeCall(app, "__newObject", Json{"KQLog"}), nullptr);
  EXPECT_FALSE(std::filesystem::exists(outside));
  KQLog::resetSharedInstance();
}

TEST(BridgeScriptAccess, OnlyScriptVisibleMethodsOfVisibleClasses) {
  TestApp app(bridgeFeatures());
  std::string types = bridgeNew(app, "TestBridgeTypes");
  EXPECT_EQ(bridgeCall(app, "__exec", Json{types, "intValue"}), basic(-70000));
  EXPECT_EQ(bridgeCall(app, "__exec", Json{types, "description"}), basic("<TestBridgeTypes>"));
  // Registered, but for native code only; so is the inherited signature query.
  EXPECT_EQ(bridgeCall(app, "__exec", Json{types, "nativeOnly"}), Json::object());
  EXPECT_EQ(bridgeCall(app, "__exec", Json{types, "methodSignatureForSelector:"}), Json::object());
  Json listed = bridgeCall(app, "import", Json{"TestBridgeTypes"})["InstanceMethod"];
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "intValue"), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "nativeOnly"), 0);

  // A class object handed to the page reaches the class methods of its visible class.
  Json viewClass = bridgeCall(app, "__exec", Json{bridgeNew(app, "NXBridgeView"), "class"});
  ASSERT_EQ(viewClass["type"], "object");
  EXPECT_EQ(bridgeCall(app, "__exec",
                       Json{viewClass["value"],
                            "viewWithTitle:", Json{descriptor("string", "t")}})["className"],
            "NXBridgeView");

  // Forwarding methods go only on classes the bridge reaches.
  Json webview = bridgeCall(app, "currentWebview", Json::array());
  EXPECT_EQ(bridgeCall(app, "implements", Json{webview["value"], "P", Json{"x:"}, "cb"}), nullptr);
}

// The application may name further classes; they are reached through their script-visible
// methods only.
TEST(BridgeScriptAccess, TheApplicationSettingAddsClasses) {
  TestApp app(bridgeFeatures(), Json{{"scriptClasses", Json{"TestBridgeUnlisted", "MVRLOG", 5}}});
  std::string unlisted = bridgeNew(app, "TestBridgeUnlisted");
  ASSERT_FALSE(unlisted.empty());
  EXPECT_EQ(bridgeCall(app, "__exec", Json{unlisted, "ping"}), basic(7));
  EXPECT_EQ(bridgeCall(app, "invoke", Json{"TestBridgeUnlisted", "classPing"}), basic(8));
  EXPECT_EQ(bridgeCall(app, "import", Json{"TestBridgeUnlisted"}),
            Json::parse(R"({"InstanceMethod":["ping"],"ClassMethod":["classPing"]})"));

  std::string log = bridgeNew(app, "MVRLOG");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(bridgeCall(app, "__exec", Json{log, "setLogFile:", Json{descriptor("string", "/x")}}),
            Json::object());
  EXPECT_EQ(bridgeCall(app, "__exec", Json{log, "description"}), basic("<MVRLOG>"));
}

// UIKit views and controls a page may build: the classes are marked one by one (marks are not
// inherited), and of their methods only those that neither read paths nor reach native targets.
TEST(BridgeScriptAccess, PagesBuildUIKitControlsThroughTheirHarmlessMethods) {
  TestApp app(bridgeFeatures());
  for (const char* name :
       {"UIView", "UILabel", "UIButton", "UIImageView", "UISwitch", "UISlider", "UIProgressView",
        "UIActivityIndicatorView", "UISegmentedControl", "UIPageControl", "UIScrollView"}) {
    EXPECT_FALSE(bridgeNew(app, name).empty()) << name;
  }
  for (const char* name : {"UIImage", "UITableView", "UITextField", "UIWindow", "UIControl"}) {
    EXPECT_EQ(bridgeNew(app, name), "") << name;
  }

  std::string label = bridgeNew(app, "UILabel");
  bridgeCall(app, "__exec", Json{label, "setText:", Json{descriptor("string", "hi")}});
  EXPECT_EQ(bridgeCall(app, "__exec", Json{label, "text"}), basic("hi"));
  Json font = bridgeCall(app, "invoke",
                         Json{"UIFont", "boldSystemFontOfSize:", Json{descriptor("number", 20)}});
  ASSERT_EQ(font["type"], "object");
  bridgeCall(app, "__exec", Json{label, "setFont:", Json{descriptor("object", font["value"])}});
  EXPECT_EQ(bridgeObject<UILabel>(app, label)->font()->pointSize(), 20);
  // Inherited from UIView, which marks them itself.
  bridgeCall(app, "__exec", Json{label, "setTag:", Json{descriptor("number", 7)}});
  EXPECT_EQ(bridgeCall(app, "__exec", Json{label, "tag"}), basic(7));

  std::string toggle = bridgeNew(app, "UISwitch");
  bridgeCall(app, "__exec", Json{toggle, "setOn:", Json{descriptor("boolean", true)}});
  EXPECT_EQ(bridgeCall(app, "__exec", Json{toggle, "isOn"}), basic(true));
  bridgeCall(app, "__exec", Json{toggle, "setEnabled:", Json{descriptor("boolean", false)}});
  EXPECT_EQ(bridgeCall(app, "__exec", Json{toggle, "isEnabled"}), basic(false));

  // Target-action would let a tap send any selector to any object: native only, as are the
  // scroll view's delegate and recognisers.
  std::string button = bridgeNew(app, "UIButton");
  EXPECT_EQ(
      bridgeCall(app, "__exec",
                 Json{button, "addTarget:action:forControlEvents:",
                      Json{descriptor("object", label), descriptor("string", "removeFromSuperview"),
                           descriptor("number", 64)}}),
      Json::object());
  EXPECT_EQ(
      bridgeCall(app, "__exec",
                 Json{button, "sendActionsForControlEvents:", Json{descriptor("number", 64)}}),
      Json::object());
  std::string scroll = bridgeNew(app, "UIScrollView");
  EXPECT_EQ(
      bridgeCall(app, "__exec", Json{scroll, "setDelegate:", Json{descriptor("object", label)}}),
      Json::object());
  EXPECT_EQ(bridgeCall(app, "__exec", Json{scroll, "panGestureRecognizer"}), Json::object());
  bridgeCall(app, "__exec", Json{scroll, "setPagingEnabled:", Json{descriptor("boolean", true)}});
  EXPECT_TRUE(bridgeObject<UIScrollView>(app, scroll)->isPagingEnabled());
}

}  // namespace
