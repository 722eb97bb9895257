/*
 * Runs the host's native page layer end to end: JSON elements become components with views, later
 * calls update, invoke or remove them, and answers go back to the page as JSON lines.
 * WXTestRecorder and WXTestEchoModule are registered by class name and created by the host, so
 * they report through file-level globals that SetUp clears. The fixture collects the outgoing
 * lines in out_. Operations return an empty string on success and a message when refused, which is
 * what most assertions compare. The last tests cover the host language and the checks made on a
 * page line before it runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/MVRNativePageLine.h"
#include "host/WXComponentManager.h"
#include "host/WXMethodCall.h"
#include "host/WXSDKEngine.h"
#include "host/WXSDKInstance.h"
#include "host/WXView.h"
#include "host/ZVLocalizable.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIScreen.h"
#include "tests/harness/TestApp.h"

namespace {
// Lines have the form "ref event", in call order. Tests clear the log midway to look at a single
// step.
std::vector<std::string> g_log;
int g_modulesMade = 0;
}  // namespace

// Writes down every call the host makes on it, and exports methods of each shape.
class WXTestRecorder : public WXComponent {
  OBJC_CLASS(WXTestRecorder, WXComponent);
  Ref<UIView> loadView() override {
    note("loadView");
    return objc_new<WXView>();
  }
  void viewDidLoad() override {
    note("viewDidLoad");
    // Gives a size for styles that name none. The life cycle test sets only a width and so gets
    // the height 150 from here.
    zv_setDefaultWidthPixel_defaultHeightPixel(300, 150);
  }
  void layoutDidFinish() override { note("layoutDidFinish"); }
  void updateAttributes(const Json& changed) override {
    note("updateAttributes " + changed.dump());
  }
  void addEvent(const std::string& name) override { note("addEvent " + name); }
  void removeEvent(const std::string& name) override { note("removeEvent " + name); }
  void insertSubview_atIndex(const Ref<WXComponent>& child, long index) override {
    note("insert " + child->ref() + " at " + std::to_string(index));
    // The base class does the real insertion. Without this call the child would be logged but the
    // order of subcomponents and views could not be checked.
    WXComponent::insertSubview_atIndex(child, index);
  }
  void removeFromSuperview() override {
    note("removeFromSuperview");
    WXComponent::removeFromSuperview();
  }

  // The host finds exported methods through class methods named wx_export_method_, each returning
  // a selector. The page calls it by the part before the first colon, so "ping:" is called as
  // "ping".
  static std::string wx_export_method_1() { return "ping:"; }
  // The sync form answers with a single "value" line taken from setValue, where the others answer
  // through callbacks with "result" lines.
  static std::string wx_export_method_sync_2() { return "width"; }
  static std::string wx_export_method_3() { return "wrongShape:"; }
  void ping(Ref<WXMethodCall> call) {
    // The event comes before both callbacks, so it is the first line out when the page listens for
    // "pinged". Without a listener only the two callback lines appear.
    fireEvent_params("pinged", Json{{"detail", call->argumentAt(0)}});
    // The second argument becomes keepAlive: true says more results may follow on this callback,
    // and the false below ends it.
    call->callback(Json::array({"pong", call->argumentAt(0)}), true);
    call->callback("end", false);
  }
  void width(Ref<WXMethodCall> call) { call->setValue(view()->frame().size.width); }
  // Exported and registered, but it takes a long instead of a WXMethodCall, so the host has to
  // refuse it rather than call it.
  void wrongShape(long) {}

 private:
  void note(const std::string& what) { g_log.push_back(ref() + " " + what); }
};

// The exported selector strings must match the names registered here, since the host goes from the
// page's name to the selector and then to the method.
OBJC_IMPLEMENT(WXTestRecorder) {
  builder.classMethod<&WXTestRecorder::wx_export_method_1>("wx_export_method_1")
      .classMethod<&WXTestRecorder::wx_export_method_sync_2>("wx_export_method_sync_2")
      .classMethod<&WXTestRecorder::wx_export_method_3>("wx_export_method_3")
      .method<&WXTestRecorder::ping>("ping:")
      .method<&WXTestRecorder::width>("width")
      .method<&WXTestRecorder::wrongShape>("wrongShape:");
}

class WXTestEchoModule : public NSObject {
  OBJC_CLASS(WXTestEchoModule, NSObject);
  // Counts constructions, so a test can tell whether two calls to a page's module share one
  // object.
  WXTestEchoModule() { ++g_modulesMade; }
  // Two colons in the selector still give the page name "echo", and the method still takes one
  // WXMethodCall that carries all the arguments.
  static std::string wx_export_method_7() { return "echo::"; }
  void echo(Ref<WXMethodCall> call) { call->callback(call->arguments(), false); }
};

OBJC_IMPLEMENT(WXTestEchoModule) {
  builder.classMethod<&WXTestEchoModule::wx_export_method_7>("wx_export_method_7")
      .method<&WXTestEchoModule::echo>("echo::");
}

namespace {

using Json = nlohmann::ordered_json;

class WXComponentManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_modulesMade = 0;
    WXSDKEngine::reset();
    // Besides the working entry there are two bad ones: a class that is no component, and a number
    // where a class name belongs. Both have to fall back to the plain component.
    WXSDKEngine::registerComponents(
        Json{{"recorder", "WXTestRecorder"}, {"module-as-element", "WXTestEchoModule"}, {"n", 1}});
    // "ghost" names a class that does not exist, so calling it has to fail with a message.
    WXSDKEngine::registerModules(Json{{"echo", "WXTestEchoModule"}, {"ghost", "NoSuchClass"}});
    // The callback holds this, so TearDown has to clear it before the fixture and its out_ are
    // destroyed.
    WXSDKEngine::setOutput([this](const Json& line) { out_.push_back(line); });
    page_ = WXSDKInstance::make(app_.frame("np"));
    app_.frame("np")->setWeexInstance(page_);
  }
  void TearDown() override {
    // Output is cut off before the frame closes, so nothing sent during closing is recorded.
    WXSDKEngine::setOutput(nullptr);
    WXSDKEngine::reset();
    app_.closeFrame("np");
  }
  WXComponentManager& components() { return page_->componentManager(); }
  std::string create(Json element) { return components().createComponent(element); }
  // Points per page pixel. A page is 750 pixels wide, so a style width of 375 covers half the
  // screen whatever the device.
  double scale() const { return page_->pixelScaleFactor(); }

  TestApp app_;
  Ref<WXSDKInstance> page_;
  std::vector<Json> out_;
};

TEST_F(WXComponentManagerTest, ComponentsLiveTheirLifeCycleInOrderLaidOutInPagePixels) {
  ASSERT_EQ(create(Json{{"type", "recorder"},
                        {"ref", "r"},
                        {"attrs", {{"src", "a"}}},
                        {"style", {{"left", 75}, {"top", "10px"}, {"width", 375}}},
                        {"events", {"tap"}}}),
            "");
  // The "tap" event and the attributes given at creation do not pass through addEvent or
  // updateAttributes; those calls are kept for later changes.
  EXPECT_EQ(g_log, (std::vector<std::string>{"r loadView", "r viewDidLoad", "r layoutDidFinish"}));
  auto r = components().componentForRef("r");
  ASSERT_NE(std::dynamic_pointer_cast<WXTestRecorder>(r), nullptr);
  EXPECT_EQ(r->instanceID(), page_->instanceId());
  const CGRect frame = r->view()->frame();
  EXPECT_DOUBLE_EQ(frame.origin.x, 75 * scale());
  EXPECT_DOUBLE_EQ(frame.origin.y, 10 * scale());
  EXPECT_DOUBLE_EQ(frame.size.width, 375 * scale());
  // The default from viewDidLoad is already in points and is not multiplied by the scale, unlike
  // the width from the style.
  EXPECT_DOUBLE_EQ(frame.size.height, 150) << "the component's default height, a pixel a point";
  EXPECT_EQ(r->view()->superview(), components().rootView());
  EXPECT_EQ(components().rootView()->superview(), app_.frame("np"));
  EXPECT_DOUBLE_EQ(750 * scale(), UIScreen::mainScreen()->bounds().size.width);

  g_log.clear();
  ASSERT_EQ(create(Json{{"type", "div"}, {"ref", "a"}, {"parent", "r"}}), "");
  ASSERT_EQ(create(Json{{"type", "div"}, {"ref", "b"}, {"parent", "r"}, {"index", 0}}), "");
  // A missing index reaches the component as -1 and appends. Index 0 puts b in front, which leaves
  // a at position 1 among both the components and the views.
  EXPECT_EQ(g_log, (std::vector<std::string>{"r insert a at -1", "r insert b at 0"}));
  ASSERT_EQ(r->subcomponents().size(), 2U);
  EXPECT_EQ(r->subcomponents()[0]->ref(), "b");
  EXPECT_EQ(r->view()->subviews()[1], components().componentForRef("a")->view());
  EXPECT_EQ(components().componentForRef("a")->isa(), WXComponent::class_())
      << "an element type without a class is a plain view component";
  EXPECT_NE(std::dynamic_pointer_cast<WXView>(components().componentForRef("a")->view()), nullptr);
}

TEST_F(WXComponentManagerTest, UpdatesReachTheComponentAndRemovalTakesItsChildren) {
  ASSERT_EQ(create(Json{{"type", "recorder"}, {"ref", "r"}, {"attrs", {{"src", "a"}, {"k", 1}}}}),
            "");
  ASSERT_EQ(create(Json{{"type", "div"}, {"ref", "c"}, {"parent", "r"}}), "");
  g_log.clear();
  auto r = components().componentForRef("r");
  // Only the changed key is handed to updateAttributes, while attributes() holds the merged
  // result, so k keeps its value 1.
  EXPECT_EQ(components().updateComponent("r", Json{{"attrs", {{"src", "b"}}}}), "");
  EXPECT_EQ(r->attributes(), (Json{{"src", "b"}, {"k", 1}}));
  // A style change causes a new layout, seen as layoutDidFinish in the log, and not a call to
  // updateAttributes.
  EXPECT_EQ(components().updateComponent("r", Json{{"style", {{"width", 750}}}}), "");
  EXPECT_DOUBLE_EQ(r->view()->frame().size.width, 750 * scale());
  EXPECT_EQ(components().updateComponent("r", Json{{"addEvent", "pinged"}}), "");
  EXPECT_TRUE(r->listensTo("pinged"));
  EXPECT_EQ(components().callComponentMethod("r", "ping", Json::array({1})), "");
  EXPECT_EQ(components().updateComponent("r", Json{{"removeEvent", "pinged"}}), "");
  // The method still runs and sends its callbacks, but its event is dropped because the page
  // stopped listening one line earlier.
  EXPECT_EQ(components().callComponentMethod("r", "ping", Json::array({2})), "");
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"r updateAttributes {\"src\":\"b\"}", "r layoutDidFinish",
                                      "r addEvent pinged", "r removeEvent pinged"}));
  // Callback lines are in out_ as well, so only lines with an "event" key are counted.
  const auto events = std::count_if(out_.begin(), out_.end(),
                                    [](const Json& line) { return line.contains("event"); });
  EXPECT_EQ(events, 1) << "an event goes out only while the page listens";
  EXPECT_EQ(out_.front(), (Json{{"instance", page_->instanceId()},
                                {"ref", "r"},
                                {"event", "pinged"},
                                {"params", {{"detail", 1}}}}));

  g_log.clear();
  EXPECT_EQ(components().removeComponent("r"), "");
  // The child is a plain div that writes no log, so its removal is checked by looking up its ref
  // instead.
  EXPECT_EQ(g_log, (std::vector<std::string>{"r removeFromSuperview"}));
  EXPECT_EQ(components().componentForRef("r"), nullptr);
  EXPECT_EQ(components().componentForRef("c"), nullptr) << "children go with their parent";
  EXPECT_TRUE(components().rootView()->subviews().empty());
  // The ref is gone by now, so a second removal is an error and not a silent success.
  EXPECT_NE(components().removeComponent("r"), "");
}

TEST_F(WXComponentManagerTest, OnlyExportedMethodsOfTheHostsShapeAreCalled) {
  ASSERT_EQ(create(Json{{"type", "recorder"}, {"ref", "r"}, {"style", {{"width", 100}}}}), "");
  const std::string id = page_->instanceId();
  EXPECT_EQ(components().callComponentMethod("r", "ping", Json::array({"x"})), "");
  EXPECT_EQ(components().callComponentMethod("r", "width", Json::array()), "");
  EXPECT_EQ(components().callModuleMethod("echo", "echo", Json::array({1, {{"a", 2}}})), "");
  EXPECT_EQ(components().callModuleMethod("echo", "echo", Json::array()), "");
  // Five lines from four calls, because ping answers twice. No event line comes first, since this
  // element was created without listeners. The width is 100 page pixels turned into points, and
  // the empty argument list comes back as an empty array, not null.
  EXPECT_EQ(out_,
            (std::vector<Json>{
                {{"instance", id},
                 {"ref", "r"},
                 {"method", "ping"},
                 {"result", {"pong", "x"}},
                 {"keepAlive", true}},
                {{"instance", id},
                 {"ref", "r"},
                 {"method", "ping"},
                 {"result", "end"},
                 {"keepAlive", false}},
                {{"instance", id}, {"ref", "r"}, {"method", "width"}, {"value", 100 * scale()}},
                {{"instance", id},
                 {"module", "echo"},
                 {"method", "echo"},
                 {"result", {1, {{"a", 2}}}},
                 {"keepAlive", false}},
                {{"instance", id},
                 {"module", "echo"},
                 {"method", "echo"},
                 {"result", Json::array()},
                 {"keepAlive", false}},
            }));
  EXPECT_EQ(g_modulesMade, 1) << "one module object per page";
  out_.clear();
  // In turn: a wrong parameter type, a real method that is not exported, the selector instead of
  // the page name, and a name that does not exist.
  for (const char* refused : {"wrongShape", "loadView", "ping:", "nothing"}) {
    EXPECT_NE(components().callComponentMethod("r", refused, Json::array()), "") << refused;
  }
  EXPECT_NE(components().callModuleMethod("ghost", "echo", Json::array()), "");
  EXPECT_NE(components().callModuleMethod("none", "echo", Json::array()), "");
  EXPECT_NE(components().callComponentMethod("nobody", "ping", Json::array()), "");
  // A refused call is reported only through its return value; no line goes to the page.
  EXPECT_TRUE(out_.empty());
}

TEST_F(WXComponentManagerTest, MalformedElementsAreRefused) {
  ASSERT_EQ(create(Json{{"type", "div"}, {"ref", "a"}}), "");
  // None of these may leave anything behind. After the taken ref come an unknown parent, a parent
  // and a type that are not strings, a missing type, and an element that is no object.
  const std::vector<Json> refused{
      Json{{"type", "div"}, {"ref", "a"}},                        // the ref is taken
      Json{{"type", "div"}, {"ref", "b"}, {"parent", "nobody"}},  // no such parent
      Json{{"type", "div"}, {"ref", "b"}, {"parent", 1}},
      Json{{"type", 1}, {"ref", "b"}},
      Json{{"ref", "b"}},
      Json::array(),
  };
  for (const Json& element : refused) EXPECT_NE(create(element), "") << element.dump();
  // Attributes that are not an object do not stop the element from being made, unlike a bad type
  // or parent.
  ASSERT_EQ(create(Json{{"type", "module-as-element"}, {"ref", "m"}, {"attrs", "x"}}), "");
  EXPECT_EQ(components().componentForRef("m")->isa(), WXComponent::class_())
      << "a registered class that is no component makes a plain one";
  EXPECT_EQ(WXSDKEngine::componentClass("n"), WXComponent::class_());
}

// A map's callout slot tells the map of every change to its children, with the children.
TEST_F(WXComponentManagerTest, CalloutSlotChangesArePostedWithTheSlotsChildren) {
  std::vector<std::vector<std::string>> posted;
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(
      "ZVMapCustomCalloutUpdate", nullptr, [&posted](const Ref<NSNotification>& note) {
        std::vector<std::string> refs;
        auto children = std::dynamic_pointer_cast<NSArray>(note->object());
        ASSERT_NE(children, nullptr);
        // The notification's object is an array of the components themselves, so the refs are read
        // from them in child order.
        for (const auto& child : children->objects())
          refs.push_back(std::dynamic_pointer_cast<WXComponent>(child)->ref());
        posted.push_back(refs);
      });
  ASSERT_EQ(create(Json{{"type", "cover-view"}, {"ref", "slot"}, {"attrs", {{"slot", "callout"}}}}),
            "");
  ASSERT_EQ(create(Json{{"type", "cover-view"}, {"ref", "other"}, {"attrs", {{"slot", "x"}}}}), "");
  // Each insertion posts the whole list again, giving {a} and then {a, b}.
  for (const char* ref : {"a", "b"}) {
    ASSERT_EQ(create(Json{{"type", "div"}, {"ref", ref}, {"parent", "slot"}}), "");
  }
  // The parent's slot is not "callout", so neither this insertion nor the update of c further down
  // posts anything.
  ASSERT_EQ(create(Json{{"type", "div"}, {"ref", "c"}, {"parent", "other"}}), "");
  EXPECT_EQ(components().updateComponent("b", Json{{"attrs", {{"markerId", 2}}}}), "");
  EXPECT_EQ(components().updateComponent("c", Json{{"attrs", {{"markerId", 3}}}}), "");
  // The list is posted after the child has left, so it holds b alone.
  EXPECT_EQ(components().removeComponent("a"), "");
  // Must happen while posted is still alive, because the block refers to it.
  NSNotificationCenter::defaultCenter().removeObserver(token);
  using Refs = std::vector<std::string>;
  EXPECT_EQ(posted, (std::vector<Refs>{{"a"}, {"a", "b"}, {"a", "b"}, {"b"}}));
}

TEST_F(WXComponentManagerTest, TheHostLanguageIsTheDevicesLanguageSetting) {
  EXPECT_EQ(ZVLocalizable::getLocalizable(), "en");
  UIDeviceSettings::current().applyJSON(Json{{"language", "zh-Hans"}});
  EXPECT_EQ(ZVLocalizable::getLocalizable(), "zh-Hans");
  // A language that is not a string is ignored and the earlier setting stays.
  UIDeviceSettings::current().applyJSON(Json{{"language", 5}});
  EXPECT_EQ(ZVLocalizable::getLocalizable(), "zh-Hans");
  // Device settings are shared by the whole test program, so the language is put back to "en" for
  // the tests that follow.
  UIDeviceSettings::resetForTesting();
  EXPECT_EQ(ZVLocalizable::getLocalizable(), "en");
}

// Two steps are tested apart: handles recognises a line as meant for a native page, and check
// returns an empty string when its fields are well formed. A malformed line must still be
// recognised, otherwise it would never get as far as being refused.
TEST(MVRNativePageLineTest, LinesAreCheckedBeforeTheyRun) {
  struct Case {
    const char* line;
    bool ok;
  };
  // An element needs a ref, events and args must be arrays, parent and frame must not be numbers,
  // and remove must be a boolean, so 1 does not do. args may be left out of a call, but a module
  // line without a call is refused.
  const std::vector<Case> cases{
      {R"({"element": "video", "ref": "v", "attrs": {}, "events": ["play"], "index": 0})", true},
      {R"({"element": "video"})", false},
      {R"({"element": "video", "ref": "v", "events": "play"})", false},
      {R"({"element": "video", "ref": "v", "parent": 3})", false},
      {R"({"ref": "v", "attrs": {"src": "a"}})", true},
      {R"({"ref": "v", "remove": true})", true},
      {R"({"ref": "v", "remove": 1})", false},
      {R"({"ref": "v", "call": "play", "args": []})", true},
      {R"({"ref": "v", "call": "play", "args": {}})", false},
      {R"({"ref": 3})", false},
      {R"({"module": "map", "call": "search"})", true},
      {R"({"module": "map"})", false},
      {R"({"module": "map", "call": "search", "frame": 1})", false},
  };
  for (const Case& c : cases) {
    const Json line = Json::parse(c.line);
    ASSERT_TRUE(MVRNativePageLine::handles(line)) << c.line;
    EXPECT_EQ(MVRNativePageLine::check(line).empty(), c.ok) << c.line;
  }
}

}  // namespace
