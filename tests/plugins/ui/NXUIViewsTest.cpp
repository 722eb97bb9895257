/*
 * Puts views, windows, native views and page groups into windows and takes them out again,
 * checking who holds what after each step. Calls go in through the fixture's exec, and the result
 * is read from the view tree or from the lookup and list queries. The tests depend on order: a
 * view or child window that already has a place stays there until it is removed, and a view the
 * page created can still be found afterwards.
 */
#include <gtest/gtest.h>

#include "host/MVRPluginDispatcher.h"
#include "host/NXNativeView.h"
#include "platform/objc/ClassBuilder.h"
#include "tests/plugins/ui/NXUIFixture.h"

// A view type the application lists for pages (a video view, say), and a listed class that
// makes no view.
class NXUITestVideoView : public MVRNView {
  OBJC_CLASS(NXUITestVideoView, MVRNView);
};
OBJC_IMPLEMENT(NXUITestVideoView) {}

class NXUITestNotAView : public NSObject {
  OBJC_CLASS(NXUITestNotAView, NSObject);
};
// Derives from NSObject and not from MVRNView, so being listed is not enough for it to be made
// into a view.
OBJC_IMPLEMENT(NXUITestNotAView) {}

namespace {

class NXUIViewsTest : public NXUIFixture {
 protected:
  // Pages name a view type by the words on the left, video and plain, which lead to the classes.
  // The NativeObj class is given as text and defined in NXUIWindowTest.cpp, so both files have to
  // be built into one program.
  Json features() const override {
    return Json{{"UI",
                 {{"class", "NXUI"},
                  {"extends", {{"video", "NXUITestVideoView"}, {"plain", "NXUITestNotAView"}}}}},
                {"NativeObj", "NXUITestNativeObj"}};
  }
  void SetUp() override {
    NXUIFixture::SetUp();
    // Both windows are on screen without animation before a test begins, so a superview that
    // changes later comes from the test's own calls.
    for (const char* id : {"A", "B"}) {
      create(id, {{"top", 0}, {"height", 100}});
      exec("NWindow", "show", Json::array({id, Json::array({"none", 0})}));
    }
  }
  // The window entry is null, so a new view belongs to no window until it is appended.
  void createView(const std::string& type, const std::string& id, Json options = nullptr) {
    exec("NWindow", "createView",
         Json::array({nullptr, Json::array({type, id, std::move(options), "vcb"})}));
  }
  void call(const std::string& method, const std::string& window, Json values) {
    exec("NWindow", method, Json::array({window, std::move(values)}));
  }
  // Returns the raw text, which is undefined for a miss. That is not JSON, so callers parse it
  // only where they expect a hit.
  std::string find(const std::string& id) {
    return app().callSync("UI.NViewsyncExecMethod",
                          Json::array({nullptr, nullptr, "JSWindow_findViewById:",
                                       Json::array({"main", Json::array({id})})}));
  }
};

TEST_F(NXUIViewsTest, OnlyListedTypesMakeKeptViewsFoundWithTheirRecord) {
  // The options carry an id of their own, N, but the view is found by U, the id given to
  // createView.
  createView("video", "U", {{"id", "N"}, {"top", 10}});
  EXPECT_EQ(Json::parse(find("U")),
            (Json{{"identity", "video"}, {"uuid", "U"}, {"option", {{"id", "N"}, {"top", 10}}}}));
  const std::vector<std::pair<std::string, std::string>> refused{
      {"NXUITestVideoView", "class name as type"},
      {"plain", "a class that makes no view"},
      {"", "no type"},
      {"nothing", "unlisted type"}};
  for (const auto& [type, why] : refused) {
    // Every refused type asks for the same id, so one that was accepted by mistake would be found
    // under X.
    createView(type, "X");
    EXPECT_EQ(find("X"), "undefined") << why;
  }
  // Too few entries here, and numbers in place of texts in the next call. Neither may throw, and
  // the lookups below still have to work.
  exec("NWindow", "createView", Json::array({nullptr}));
  exec("NWindow", "createView", Json::array({nullptr, Json::array({7, 8})}));
  EXPECT_EQ(Json::parse(find("A"))["uuid"], "A") << "a window answers when no view is found";
  EXPECT_EQ(find("nowhere"), "undefined");
}

TEST_F(NXUIViewsTest, ACreatedViewLivesInOneWindowAtATimeAndOutlivesRemoval) {
  createView("video", "U", {{"top", 10}, {"height", 20}});
  call("append", "A", Json::array({"view", "U"}));
  // Reading index 0 with at() throws if the append did nothing, so the test stops here instead of
  // reading a missing view.
  auto view = std::dynamic_pointer_cast<MVRNView>(frame("A")->allSubNViews().at(0));
  ASSERT_NE(view, nullptr);
  EXPECT_DOUBLE_EQ(view->frame().origin.y, 10) << "placed by its options";
  call("append", "B", Json::array({"view", "U"}));
  EXPECT_EQ(view->superview(), frame("A")) << "already on screen";

  // Removal answers YES only for a view that was in the window; only then is A laid out.
  view->setFrame(CGRectMake(0, 77, 1, 1));
  // The 77 serves as a mark: laying A out would move the view back to 10, the top from its
  // options. It has to survive an unknown id and a removal from B, which does not hold U.
  call("remove", "A", Json::array({"other"}));
  call("remove", "B", Json::array({"U"}));
  EXPECT_DOUBLE_EQ(view->frame().origin.y, 77);
  call("remove", "A", Json::array({"U"}));
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_EQ(Json::parse(find("U"))["uuid"], "U") << "kept after removal";
  call("append", "B", Json::array({"view", "U"}));
  EXPECT_EQ(view->superview(), frame("B"));
}

TEST_F(NXUIViewsTest, AppendingWindowsMakesChildWindowsOnce) {
  auto container = frame("A")->superview();
  call("append", "A", Json::array({"NWindow", "B"}));
  EXPECT_EQ(frame("B")->superview(), frame("A")) << "a top-level window leaves its place";
  EXPECT_EQ(frame("B")->parent(), "A");
  create("C");
  exec("NWindow", "show", Json::array({"C", Json::array({"none", 0})}));
  call("append", "C", Json::array({"NWindow", "B"}));
  EXPECT_EQ(frame("B")->superview(), frame("A")) << "a child window stays with its parent";
  // B is inside A at this point, so putting A into B would close a circle of views, just as
  // putting A into itself would.
  call("append", "B", Json::array({"NWindow", "A"}));
  call("append", "A", Json::array({"NWindow", "A"}));
  EXPECT_EQ(frame("A")->superview(), container) << "no window goes inside itself";

  exec("NWindow", "removeFromParent", Json::array({"B"}));
  EXPECT_EQ(frame("B")->superview(), nullptr);
  EXPECT_EQ(frame("B")->parent(), "");
  // The same call was ignored while B had a parent, and works now that removeFromParent has
  // cleared it.
  call("append", "C", Json::array({"NWindow", "B"}));
  EXPECT_EQ(frame("B")->superview(), frame("C"));
}

TEST_F(NXUIViewsTest, NativeViewsAreAppendedByNativeIdAndListed) {
  // Registered with two ids: the list below reports the native one, n1, as uuid and the script's
  // one, js1, as id.
  auto registered =
      window()->nativeViews().createView("view", "n1", "js1", {{"top", 5}}, app().context());
  MVRPluginDispatcher::pluginFor(app().frame("main"), "NativeObj");
  call("appendNativeView", "A", Json::array({"NativeObj", "n1"}));
  // This id and js-cap lead to the module's single view, one as a native id and the other as a
  // script id. The view is therefore counted once, which gives three subviews and not four.
  call("appendNativeView", "A", Json::array({"NativeObj", "cap"}));
  call("appendNativeView", "A", Json::array({"NativeObj", "js-cap"}));
  call("appendNativeView", "A", Json::array({"Nothing", "none"}));
  EXPECT_EQ(registered->superview(), frame("A"));
  ASSERT_EQ(frame("A")->subviews().size(), 3u) << "page, n1 and the module's view";

  createView("video", "U");
  call("append", "A", Json::array({"view", "U"}));
  call("append", "A", Json::array({"NWindow", "B"}));
  // The created view U and the child window B are inside A too, but this list holds only the
  // registered native view.
  EXPECT_EQ(Json::parse(sync("getSubNViews", Json::array({"A"}))),
            Json::parse(R"([{"uuid":"n1","id":"js1","extras":{}}])"));
  EXPECT_EQ(sync("getSubNViews", Json::array({"nowhere"})), "[]");

  // Only the first entry can take effect. The others have a number as id or are no dictionary, and
  // they must not stop the valid one.
  call(
      "updateSubNViews", "A",
      Json::array({Json::array({{{"id", "n1"}, {"styles", {{"top", 30}}}}, {{"id", 3}}, "junk"})}));
  EXPECT_DOUBLE_EQ(registered->frame().origin.y, 30);
  // Without styles there is nothing to apply, so the view keeps the 30 it was just given.
  call("updateSubNViews", "A", Json::array({{{"id", "n1"}}}));
  EXPECT_DOUBLE_EQ(registered->frame().origin.y, 30);

  call("removeNativeView", "A", Json::array({nullptr, "n1"}));
  EXPECT_EQ(registered->superview(), nullptr);
}

TEST_F(NXUIViewsTest, AGroupAppendedToAWindowLoadsItsSelectedPage) {
  for (const char* page : {"a.html", "b.html"}) writePage(page, "<p>group</p>");
  auto element = [](const std::string& id) {
    return Json::array({id, Json::array({id + ".html", Json::object(), "cb", "_www/main.html"})});
  };
  exec(
      "WebviewGroup", "createGroup",
      Json::array({"g", Json::array({Json::array({element("a"), element("b")}), nullptr, "gcb"})}));
  // An unknown window leaves the group unplaced, so the same group can still be appended to A.
  call("append", "nowindow", Json::array({"WebviewGroup", "g"}));
  EXPECT_EQ(frame("a")->superview(), nullptr);
  call("append", "A", Json::array({"WebviewGroup", "g"}));
  app().runUntilIdle();
  EXPECT_EQ(frame("a")->superview(), frame("A"));
  EXPECT_EQ(frame("b")->superview(), frame("A"));
  EXPECT_TRUE(frame("a")->isLoaded());
  EXPECT_FALSE(frame("b")->isLoaded()) << "a page loads when first selected";
  // The index counts from 0, so 1 selects b. Both pages have had their place in A since the
  // append, and selecting adds only the load.
  exec("NWindow", "setSelectIndex", Json::array({"g", Json::array({1})}));
  app().runUntilIdle();
  EXPECT_TRUE(frame("b")->isLoaded());
}

}  // namespace
