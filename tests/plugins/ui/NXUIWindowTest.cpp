/*
 * Follows a window through its life: creation, showing, hiding, closing, dragging and paired
 * animations. Commands go through exec or straight to the plugin, and then the tests move the
 * app's clock and look at the window, the counted notifications and the answers collected under a
 * callback id. Time is part of each check: a test often looks just before an animation should end
 * and again just after. Notifications are counted from before the command, so none is missed. Two
 * small classes stand in for the module that supplies capture views.
 */
#include <gtest/gtest.h>

#include "host/MVRCoreAnimation.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIUserSimulator.h"
#include "plugins/ui/NXUI.h"
#include "tests/plugins/ui/NXUIFixture.h"

// The native-object module as far as windows use it: views by native id and by script id.
class NXUITestCapture : public UIView {
  OBJC_CLASS(NXUITestCapture, UIView);
  void removeFormUIStrack() { ++untracked; }
  // Counts how often a window has called the method above, so a test can tell one call from none
  // or from two.
  int untracked = 0;
};
OBJC_IMPLEMENT(NXUITestCapture) {
  // The call is made by this text, so the spelling has to be the one the caller uses.
  builder.method<&NXUITestCapture::removeFormUIStrack>("removeFormUIStrack");
}

class NXUITestNativeObj : public NXPlugin {
  OBJC_CLASS(NXUITestNativeObj, NXPlugin);
  // Each lookup knows only its own form of the id and gives null for the other, so a match shows
  // which lookup was used.
  Ref<NSObject> byID(const std::string& id) { return id == "cap" ? view : nullptr; }
  Ref<NSObject> byJSID(const std::string& id) { return id == "js-cap" ? view : nullptr; }
  Ref<NXUITestCapture> view = objc_new<NXUITestCapture>();
};
OBJC_IMPLEMENT(NXUITestNativeObj) {
  builder.method<&NXUITestNativeObj::byID>("__getNativeViewById:")
      .method<&NXUITestNativeObj::byJSID>("__getNativeViewByJSId:");
}

namespace {

class NXUIWindowTest : public NXUIFixture {};

TEST_F(NXUIWindowTest, CreationReadsItsValuesByPositionAndType) {
  struct Case {
    const char* name;
    Json values;
    bool hasStyles;
    bool hasEntry;
    Json extras;
  };
  // Each value is judged by itself: one of the wrong type is dropped, while the window is still
  // made and the other values are kept. In the row with 5 as callback id, the styles survive and
  // only the entry for main is absent. Even values that are no list still produce a window.
  const std::vector<Case> cases{
      {"four values keep no extras",
       {"a.html", {{"top", 10}}, "cb", "_www/main.html"},
       true,
       true,
       nullptr},
      {"a fifth value drops its id",
       {"a.html", {{"top", 10}}, "cb", "_www/main.html", {{"id", "x"}, {"k", 1}}},
       true,
       true,
       {{"k", 1}}},
      {"extras that are no dictionary",
       {"a.html", {{"top", 10}}, "cb", "_www/main.html", 7},
       true,
       true,
       nullptr},
      {"styles that are no dictionary",
       {"a.html", "top", "cb", "_www/main.html"},
       false,
       true,
       nullptr},
      {"a callback id that is no text",
       {"a.html", {{"top", 10}}, 5, "_www/main.html"},
       true,
       false,
       nullptr},
      {"fewer values than read", {"a.html"}, false, false, nullptr},
      {"values that are no list", "a.html", false, false, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "w" + std::to_string(n++);
    exec("NWindow", "NWindow", Json::array({id, c.values}));
    auto made = frame(id);
    ASSERT_NE(made, nullptr) << c.name;
    EXPECT_EQ(made->options().is_object(), c.hasStyles) << c.name;
    EXPECT_EQ(made->callbackIdForFrame("main") == "cb", c.hasEntry) << c.name;
    EXPECT_EQ(made->userData(), c.extras) << c.name;
    EXPECT_EQ(made->opener(), "main") << c.name;
    EXPECT_EQ(made->kind(), 1) << c.name;
    EXPECT_EQ(made->superview(), nullptr) << c.name;
  }
  // With the id alone there is no values entry at all, and then no window is made.
  exec("NWindow", "NWindow", Json::array({"lonely"}));
  EXPECT_EQ(frame("lonely"), nullptr);
}

TEST_F(NXUIWindowTest, CreationLaysTheWindowOutAndLoadsItsPageOnLaterTurns) {
  auto loads = countNotifications(MVRCoreAppFrameWillLoadNotificationKey);
  auto loaded = countNotifications(MVRCoreAppFrameDidLoadNotificationKey);
  auto rendered = countNotifications(MVRCoreAppFrameRenderedNotificationKey);
  // Called directly to get the new window itself, which can then be examined before the loop has
  // turned.
  auto made = ui().JSWindow_NWindow_withImmediatelyLoad(
      Json::array({"w", Json::array({"sub/page2.html",
                                     {{"top", "20%"}, {"background", "#336699"}},
                                     "cb",
                                     "_www/main.html"})}),
      true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(*loads, 0);
  EXPECT_FALSE(made->isLoaded());
  // The address is complete before anything has loaded: the relative page has already been turned
  // into a file address.
  EXPECT_TRUE(made->currenLocationHref().ends_with("/sub/page2.html"))
      << made->currenLocationHref();
  EXPECT_TRUE(made->currenLocationHref().starts_with("file://")) << made->currenLocationHref();
  app().runUntilIdle();
  EXPECT_EQ(*loads, 1);
  EXPECT_EQ(*loaded, 1);
  EXPECT_EQ(*rendered, 1);
  EXPECT_TRUE(made->isLoaded());
  // A top of 20% also takes its share from the height: on a screen 800 high the window would start
  // at 160 and be 640 high.
  const CGRect screen = window()->containerView()->bounds();
  EXPECT_DOUBLE_EQ(made->frame().origin.y, screen.size.height * 0.2);
  EXPECT_DOUBLE_EQ(made->frame().size.height, screen.size.height * 0.8);
  EXPECT_EQ(ui().JSWindow_NWindow_withImmediatelyLoad(Json::array({"only"}), true), nullptr);
}

TEST_F(NXUIWindowTest, CreationDoesNothingInRunModeOne) {
  MVRCore::initEngineWihtOptions_withRunMode_withDelegate(nullptr, 1, nullptr);
  create("w");
  // The run mode belongs to the core and not to this window, so it is set back before the check,
  // and a failure cannot leave it at 1.
  MVRCore::initEngineWihtOptions_withRunMode_withDelegate(nullptr, 0, nullptr);
  EXPECT_EQ(frame("w"), nullptr);
}

TEST_F(NXUIWindowTest, ShowEndsOnTheClockAfterItsDuration) {
  struct Case {
    const char* name;
    Json values;     // null: the parameters hold the window id only; "CB" is the callback id
    double seconds;  // 0: no animation, the show ends on the next turn
    bool answers;
  };
  // Durations are in milliseconds, as a number or as numeric text: "250" gives 0.25 seconds. The
  // value true is neither, so the window's own 0.3 applies. The callback id counts only as text in
  // the fourth place, so the row with three values is shown but not answered.
  const std::vector<Case> cases{
      {"milliseconds", {"slide-in-right", 300, nullptr, "CB"}, 0.3, true},
      {"a numeric text", {"fade-in", "250", nullptr, "CB"}, 0.25, true},
      {"no duration: the window's own", {"pop-in", true, nullptr, "CB"}, 0.3, true},
      {"no animation word", {"none", 100, nullptr, "CB"}, 0, true},
      {"a callback id that is no text", {"fade-in", 100, nullptr, 9}, 0.1, false},
      {"three values: no callback id", {"fade-in", 100, "CB"}, 0.1, false},
      {"no values", nullptr, 0, false},
  };
  int n = 0;
  // Taken by copy because the placeholder CB is replaced below with an id for this row, which
  // keeps the answers of the rows apart.
  for (Case c : cases) {
    const std::string id = "s" + std::to_string(n++);
    const std::string callbackId = "shown" + id;
    if (c.values.is_array() && c.values.size() == 4 && c.values[3] == "CB") {
      c.values[3] = callbackId;
    }
    create(id);
    auto shows = countNotifications(MVRCoreAppFrameShowNotificationKey);
    Json params = Json::array({id});
    if (!c.values.is_null()) params.push_back(c.values);
    exec("NWindow", "show", params);
    // The window gets its place as soon as the command runs, and only the notification and the
    // answer wait for the animation.
    EXPECT_EQ(frame(id)->superview(), window()->containerView()) << c.name;
    if (c.seconds > 0) {
      // Looks 0.01 seconds before the end and, after the next advance, 0.01 seconds past it. For
      // 300 milliseconds these are 0.29 and 0.31. Rows with 0 seconds skip the first look.
      app().advance(c.seconds - 0.01);
      EXPECT_EQ(*shows, 0) << c.name;
      EXPECT_TRUE(results(callbackId).empty()) << c.name;
    }
    app().advance(0.02);
    EXPECT_EQ(*shows, 1) << c.name;
    ASSERT_EQ(results(callbackId).size(), c.answers ? 1u : 0u) << c.name;
    if (c.answers) {
      EXPECT_EQ(results(callbackId)[0]["status"], 1) << c.name;
    }
  }
}

TEST_F(NXUIWindowTest, ShowingAWindowOnScreenAgainAnswersAtOnceUnlessTheHostDelaysIt) {
  create("w");
  exec("NWindow", "show", Json::array({"w", Json::array({"none", 0, nullptr, "first"})}));
  app().advance(0.01);
  ASSERT_EQ(results("first").size(), 1u);
  // Animated, this would take five seconds. The answer is there before the clock moves, so the
  // window already on screen was not animated again.
  exec("NWindow", "show", Json::array({"w", Json::array({"fade-in", 5000, nullptr, "again"})}));
  EXPECT_EQ(results("again").size(), 1u) << "answered without animating";
  window()->setDelaysShows(true);
  exec("NWindow", "show", Json::array({"w", Json::array({"fade-in", 5000, nullptr, "late"})}));
  // Longer than the 5000 milliseconds asked for, so a missing answer does not merely mean that the
  // animation is still running.
  app().advance(6);
  EXPECT_TRUE(results("late").empty());
  EXPECT_EQ(window()->getTopWebview(), frame("w"));
}

TEST_F(NXUIWindowTest, ACaptureViewTravelsWithTheWindow) {
  auto module = std::dynamic_pointer_cast<NXUITestNativeObj>(
      MVRPluginDispatcher::pluginFor(app().frame("main"), "NativeObj"));
  ASSERT_NE(module, nullptr);
  // Hidden first, so that the check below proves the show made it visible.
  module->view->setHidden(true);
  create("w");
  exec("NWindow", "show",
       Json::array(
           {"w",
            Json::array({"none", 0, nullptr, nullptr, {{"capture", {{"__uuid__", "js-cap"}}}}})}));
  EXPECT_EQ(module->view->superview(), frame("w"));
  EXPECT_FALSE(module->view->isHidden());
  EXPECT_EQ(module->view->untracked, 1);
  exec("NWindow", "hide",
       Json::array({"w", Json::array({"none", 0, {{"capture", {{"__uuid__", "nobody"}}}}})}));
  // No view is found for this id, so the count stays at 1 and the view from the earlier show is
  // left untouched.
  EXPECT_EQ(module->view->untracked, 1);
}

TEST_F(NXUIWindowTest, WindowsAnotherOwnerShowsAreLeftAlone) {
  create("w");
  // With this value the show does nothing at all: the window gets no place, and the callback id
  // gets no answer.
  frame("w")->setBelongTo(4);
  exec("NWindow", "show", Json::array({"w", Json::array({"none", 0, nullptr, "shown"})}));
  app().advance(1);
  EXPECT_EQ(frame("w")->superview(), nullptr);
  EXPECT_TRUE(results("shown").empty());
}

TEST_F(NXUIWindowTest, HideAndCloseTakeExactlyTwoEntriesAndANumberDuration) {
  create("w");
  exec("NWindow", "show", Json::array({"w"}));
  app().advance(1);
  auto hides = countNotifications(MVRCoreAppFrameHideNotificationKey);
  // The third entry makes the whole command void, so after a second the window is still visible
  // and nothing was announced.
  exec("NWindow", "hide", Json::array({"w", Json::array({"fade-out", 300}), "extra"}));
  app().advance(1);
  EXPECT_EQ(*hides, 0);
  EXPECT_FALSE(frame("w")->isHidden());

  frame("w")->setDuration(0.5);
  // Unlike show, hide does not read a duration given as text. The window's own 0.5 seconds apply:
  // read as 300 milliseconds it would have ended before the look at 0.45, but it ends between 0.45
  // and 0.55.
  exec("NWindow", "hide", Json::array({"w", Json::array({"fade-out", "300"})}));
  app().advance(0.45);
  EXPECT_EQ(*hides, 0) << "a text duration leaves the window's own";
  app().advance(0.1);
  EXPECT_EQ(*hides, 1);
  EXPECT_TRUE(frame("w")->isHidden());
  // The fade has to give the alpha back, or the window would stay invisible when shown again.
  EXPECT_DOUBLE_EQ(frame("w")->alpha(), 1) << "at rest again once hidden";
  EXPECT_EQ(sync("isVisible", Json::array({"w"})), "false");
}

TEST_F(NXUIWindowTest, CloseStopsLayoutHidesTheWindowFromLookupsAndEndsIt) {
  create("w");
  exec("NWindow", "show", Json::array({"w"}));
  app().advance(1);
  auto closes = countNotifications(MVRCoreAppFrameDidCloseNotificationKey);
  // Held here because the lookup stops finding the window once it is closed, and its superview is
  // still to be checked.
  auto closing = frame("w");
  exec("NWindow", "close", Json::array({"w", Json::array({"slide-out-right", 200})}));
  EXPECT_TRUE(closing->preventLayout());
  // While the closing animation runs, the two lookups differ: this one already leaves the window
  // out, while getFrameByID finds it until the end. After 0.1 of the 0.2 seconds no close has been
  // announced yet.
  EXPECT_EQ(window()->getFrameByIDWithOutClosing("w"), nullptr);
  EXPECT_EQ(window()->getFrameByID("w"), closing);
  app().advance(0.1);
  EXPECT_EQ(*closes, 0);
  app().advance(0.2);
  EXPECT_EQ(*closes, 1);
  EXPECT_EQ(window()->getFrameByID("w"), nullptr);
  EXPECT_EQ(closing->superview(), nullptr);
}

TEST_F(NXUIWindowTest, VisibilityAnswersForShownHiddenUnknownAndMissingWindows) {
  create("w");
  EXPECT_EQ(sync("isVisible", Json::array({"w"})), "false") << "never shown";
  EXPECT_EQ(sync("isVisible", Json::array({"nobody"})), "false");
  // Without an id the answer is null, while an unknown id gives false like a hidden window.
  EXPECT_EQ(sync("isVisible", Json::array()), "null");
  exec("NWindow", "show", Json::array({"w"}));
  EXPECT_EQ(sync("isVisible", Json::array({"w"})), "true");
  exec("NWindow", "setVisible", Json::array({"w", Json::array({false})}));
  EXPECT_EQ(sync("isVisible", Json::array({"w"})), "false");
  // Makes the window visible again, so that the false below can come only from the change of
  // belongTo.
  frame("w")->setHidden(false);
  frame("w")->setBelongTo(0);
  EXPECT_EQ(sync("isVisible", Json::array({"w"})), "false");
}

TEST_F(NXUIWindowTest, DragEndsShowHideOrCloseTheWindow) {
  create("w");
  exec("NWindow", "show", Json::array({"w"}));
  app().advance(1);
  NXUI& ui = this->ui();
  // The number picks the action: 5 leaves the window as it is, 3 hides it, 2 shows it and 4 closes
  // it. The order matters, since 2 can prove something only on a window that 3 has hidden, and 4
  // comes last because it ends the window.
  ui.drag_view_doAction(frame("w"), 5);
  app().advance(1);
  EXPECT_FALSE(frame("w")->isHidden());
  ui.drag_view_doAction(frame("w"), 3);
  app().advance(0.01);
  EXPECT_TRUE(frame("w")->isHidden()) << "no word, no time";
  ui.drag_view_doAction(frame("w"), 2);
  EXPECT_FALSE(frame("w")->isHidden());
  ui.drag_view_doAction(frame("w"), 4);
  app().advance(0.01);
  EXPECT_EQ(frame("w"), nullptr);
}

TEST_F(NXUIWindowTest, TwoWindowsMoveTogetherAndTheirEndIsAnswered) {
  create("a");
  create("b");
  exec("NWindow", "show", Json::array({"a"}));
  app().advance(1);
  // Only this half gives a duration, and both windows move by it. While a goes from 0 to a full
  // width left of the screen, b comes from a full width on the right to 0.
  const Json first{{"view", "a"},
                   {"styles", {{"fromLeft", "0%"}, {"toLeft", "-100%"}}},
                   {"action", "hide"},
                   {"duration", 200}};
  const Json follow{
      {"view", "b"}, {"styles", {{"fromLeft", "100%"}, {"toLeft", 0}}}, {"action", "show"}};
  exec("NWindow", "startAnimation",
       Json::array({nullptr, Json::array({first, follow, 0, "moved"})}));
  // b was never shown by a command of its own, so starting the animation has to place it, or
  // nothing would be seen to slide in.
  EXPECT_EQ(frame("b")->superview(), window()->containerView());
  // At 0.15 of the 0.2 seconds there is no answer yet; the next step reaches 0.25.
  app().advance(0.15);
  EXPECT_TRUE(results("moved").empty());
  app().advance(0.1);
  EXPECT_TRUE(frame("a")->isHidden());
  EXPECT_FALSE(frame("b")->isHidden());
  EXPECT_DOUBLE_EQ(frame("b")->frame().origin.x, 0);
  ASSERT_EQ(results("moved").size(), 1u);
  EXPECT_EQ(results("moved")[0]["message"], Json({{"id", "a"}, {"target", {{"uuid", "b"}}}}));
}

TEST_F(NXUIWindowTest, ADragPastHalfTheWidthEndsThroughThePlugin) {
  putOnScreen();
  create("w");
  create("b");
  exec("NWindow", "show", Json::array({"w", Json::array({"none", 0})}));
  app().runUntilIdle();
  exec("NWindow", "drag",
       Json::array(
           {"w",
            Json::array({{{"direction", "left"}, {"action", "close"}}, "b", "main", "dragged"})}));
  // This drag covers 100 points, less than half the width, so w stays and the answer is false. The
  // next one starts at 350 again and covers 290, which is past half, so w closes and b takes its
  // place.
  UIUserSimulator::perform({{"touch", {{350, 400, 0}, {300, 400, 50}, {250, 400, 100}}}});
  app().advance(1);
  EXPECT_NE(frame("w"), nullptr);
  UIUserSimulator::perform({{"touch", {{350, 400, 0}, {250, 400, 50}, {60, 400, 100}}}});
  app().advance(1);
  EXPECT_EQ(frame("w"), nullptr);
  EXPECT_FALSE(frame("b")->isHidden());
  EXPECT_EQ(window()->getTopWebview(), frame("b"));
  Json ends = Json::array();
  // Both drags answer to one callback id, so the results are listed in the order the drags ended.
  for (const auto& result : results("dragged")) ends.push_back(result["message"]["result"]);
  EXPECT_EQ(ends, Json::array({false, true}));
}

TEST_F(NXUIWindowTest, AnimationEndsReachOnlyTrackedLiveDelegatesWithACallbackId) {
  NXUI& ui = this->ui();
  // A context that is empty text, or no text as in the next call, names no callback, so nothing
  // may be sent to the page.
  ui.animationDidEnd_finished_context(nullptr, true, "");
  ui.animationDidEnd_finished_context(nullptr, true, 3);
  EXPECT_EQ(app().transcript().size(), 0u);
  // A text context is taken as the callback id, and the answer keeps the callback for further use.
  ui.webViewAnimationDidEnd_viewUUID_finished_context("a", "b", true, "moved");
  EXPECT_EQ(results("moved")[0]["message"], Json({{"id", "a"}, {"target", {{"uuid", "b"}}}}));
  EXPECT_EQ(results("moved")[0]["keepCallback"], true);

  create("w", Json::object(), "cb");
  create("caller");
  exec("NWindow", "show", Json::array({"w", Json::array({"none", 500, nullptr, "late"})}),
       "caller");
  // Confirms that the caller's plugin is waiting for the animation's end. Otherwise closing the
  // caller below would prove nothing.
  EXPECT_TRUE(MVRCoreAnimation::Instance()->isTracked(
      MVRPluginDispatcher::pluginFor(app().frame("caller"), "UI")));
  window()->closeFrame("caller");  // its plugin goes with it
  // Runs past the 500 milliseconds, so the animation ends after its delegate is gone. That end
  // must reach nobody, and w still has to keep its place on screen.
  app().advance(1);
  EXPECT_EQ(frame("w")->superview(), window()->containerView());
}

}  // namespace
