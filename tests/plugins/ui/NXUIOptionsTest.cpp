/*
 * Checks the options a script can set on a window that is already shown: styles, pull to refresh,
 * the title bar, and favorite and share options. SetUp creates and shows "w", and call() runs the
 * loop to idle after each method so that layout and callbacks are done before a check. Touch tests
 * put the container on a screen first. Sizes rest on a screen of 390 by 844 points.
 */
#include <gtest/gtest.h>

#include "host/MVRTitleNView.h"
#include "platform/uikit/UIUserSimulator.h"
#include "tests/plugins/ui/NXUIFixture.h"

namespace {

class NXUIOptionsTest : public NXUIFixture {
 protected:
  void SetUp() override {
    NXUIFixture::SetUp();
    create("w");
    exec("NWindow", "show", Json::array({"w", Json::array({"none", 0})}));
    app().runUntilIdle();
  }
  void call(const std::string& method, Json values, const std::string& window = "w") {
    exec("NWindow", method, Json::array({window, std::move(values)}));
    app().runUntilIdle();
  }
  CGRect pageOf(const std::string& window) {
    return frame(window)->webEngine()->webview()->frame();
  }
  // A finger on the page of "w", moved down by `distance` points.
  void dragDown(double distance) {
    // Moves from y = 300 in two equal steps: for a distance of 120 the finger passes 360 and ends
    // at 420.
    UIUserSimulator::perform({{"touch", Json::array({{200, 300, 0},
                                                     {200, 300 + distance / 2, 100},
                                                     {200, 300 + distance, 200}})}});
    app().runUntilIdle();
  }
};

TEST_F(NXUIOptionsTest, StyleChangesRelayoutOnlyWhatTheyMove) {
  create("child");
  frame("child")->setParent("w");
  call("setOption", Json::array({{{"dock", "top"}, {"height", 80}}}), "child");
  EXPECT_EQ(frame("child")->superview(), frame("w")) << "docked into its parent";
  EXPECT_EQ(frame("child")->frame(), CGRectMake(0, 0, 390, 80));
  EXPECT_EQ(pageOf("w"), CGRectMake(0, 80, 390, 764)) << "the parent's page shrinks";
  // Only the dock changes and the height of 80 is kept, so the child starts at 844 - 80 = 764 and
  // the page gets the 764 points above it.
  call("setOption", Json::array({{{"dock", "bottom"}}}), "child");
  EXPECT_EQ(frame("child")->frame().origin.y, 764);
  EXPECT_EQ(pageOf("w"), CGRectMake(0, 0, 390, 764));
  // Taken out by hand so that the next call has something to restore: even with unusable styles
  // the child goes back into its parent.
  frame("child")->removeFromSuperview();
  call("setOption", Json::array({"not styles"}), "child");
  EXPECT_EQ(frame("child")->superview(), frame("w")) << "still handed to its parent";
  EXPECT_EQ(frame("child")->options()["dock"], "bottom") << "nothing applied";

  // This odd frame serves as a marker. A relayout would overwrite it with the full screen, so it
  // shows which style keys cause one.
  frame("w")->setFrame(CGRectMake(5, 5, 100, 100));
  call("setOption", Json::array({{{"popGesture", "close"}}}));
  EXPECT_EQ(frame("w")->frame(), CGRectMake(5, 5, 100, 100)) << "no layout key, no new place";
  EXPECT_EQ(frame("w")->popGesture(), "close");
  call("setOption", Json::array({{{"opacity", 0.5}}}));
  EXPECT_EQ(frame("w")->frame(), CGRectMake(0, 0, 390, 844)) << "opacity alone relays it out";
  EXPECT_DOUBLE_EQ(frame("w")->alpha(), 0.5);
}

TEST_F(NXUIOptionsTest, OptionsReadBackAsAScriptThatHostileTextCannotEscape) {
  // The title mixes a quote, a line break, a closing script tag and the separators U+2028 and
  // U+2029, which older JavaScript engines treat as line ends inside a string literal.
  const Json hostile{{"title", "a\u2028b\u2029c\n\"});alert(1)//</script>"}, {"n", 1}};
  call("setOption", Json::array({hostile}));
  const std::string answer = sync("getOption", Json::array({"w"}));
  EXPECT_TRUE(answer.starts_with("(function(){return ")) << answer;
  EXPECT_TRUE(answer.ends_with(";})();")) << answer;
  EXPECT_EQ(answer.find("\u2028"), std::string::npos);
  std::optional<Json> read;
  // The answer is program text and not JSON, so it is evaluated, and the title has to come back
  // unchanged.
  frame("main")->webEngine()->evaluateJavaScript_completionHandler(
      answer, [&read](const std::optional<Json>& value, const auto&) { read = value; });
  app().runUntilIdle();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ((*read)["title"], hostile["title"]);
  EXPECT_EQ(sync("getOption", Json::array({"nobody"})), "undefined");
  // The answer is "false", yet the window wants touch events after the call.
  EXPECT_EQ(sync("needTouchEvent", Json::array({"w"})), "false");
  EXPECT_TRUE(frame("w")->wantsTouchEvents());
}

TEST_F(NXUIOptionsTest, PullToRefreshAnswersTheLastRegistrationAndBounceIsPosted) {
  putOnScreen();
  exec("NWindow", "addEventListener", Json::array({"w", Json::array({"slideBounce"})}));
  call("setPullToRefresh", Json::array({{{"support", true}, {"height", 60}}, "first"}));
  call("setPullToRefresh", Json::array({{{"support", true}, {"height", 60}}, "second"}));
  // The refresh height is 60 points: a pull of 40 stays below it, and the pull of 120 passes it
  // and calls back once.
  dragDown(40);
  EXPECT_FALSE(frame("w")->isRefreshing()) << "not past the height";
  dragDown(120);
  EXPECT_TRUE(frame("w")->isRefreshing());
  EXPECT_TRUE(results("first").empty());
  ASSERT_EQ(results("second").size(), 1u);
  EXPECT_EQ(results("second")[0]["keepCallback"], true);
  call("endPullToRefresh", Json::array());
  EXPECT_FALSE(frame("w")->isRefreshing());
  // A refresh started by the script reaches the same callback as one started by a finger, which
  // brings the count to 2.
  call("beginPullToRefresh", Json::array());
  EXPECT_EQ(results("second").size(), 2u);
  call("setPullToRefresh", Json::array({{{"support", false}}}));
  call("endPullToRefresh", Json::array());
  call("setBounce", Json::array({{{"top", 100}}}));
  dragDown(60);
  // The event reports the finger's full 150 points, not the bounce height of 100. The refresh
  // count must stay at 2, since pulling to refresh was switched off before.
  dragDown(150);
  const Json heard = results("cb");
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back()["message"]["evt"], "slideBounce");
  EXPECT_EQ(heard.back()["message"]["args"]["offset"], 150);
  EXPECT_EQ(results("second").size(), 2u) << "switched off without a callback id";
}

TEST_F(NXUIOptionsTest, TheTitleBarShowsItsStyleAndPostsTheSearchInput) {
  putOnScreen();
  exec("NWindow", "addEventListener",
       Json::array({"w", Json::array({"titleNViewSearchInputChanged"})}));
  call("setOption", Json::array({{{"titleNView",
                                   {{"title", "Shop"},
                                    {"buttons", Json::array({{{"text", "A"}}, {{"text", "B"}}})},
                                    {"searchInput", {{"placeholder", "find"}}}}}}}));
  auto bar = frame("w")->titleNView();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->title(), "Shop");
  EXPECT_EQ(pageOf("w").origin.y, MVRTitleNView::kHeight);
  call("setTitleNViewButtonStyle", Json::array({{{"index", 1}, {"text", "C"}}}));
  call("setTitleNViewButtonBadge", Json::array({{{"index", 0}, {"text", "3"}}}));
  call("showTitleNViewButtonRedDot", Json::array({{{"index", 1}}}));
  // There are two buttons, 0 and 1, so index 9 is out of range and changes nothing.
  call("setTitleNViewButtonStyle", Json::array({{{"index", 9}, {"text", "X"}}}));
  // A badge is added to the button's text in brackets and a red dot as a bullet after a space.
  // Removing them leaves the text, including the "C" set by the style call.
  EXPECT_EQ(bar->buttonTitle(0), "A(3)");
  EXPECT_EQ(bar->buttonTitle(1), "C \u2022");
  call("removeTitleNViewButtonBadge", Json::array({{{"index", 0}}}));
  call("hideTitleNViewButtonRedDot", Json::array({{{"index", 1}}}));
  EXPECT_EQ(bar->buttonTitle(0), "A");
  EXPECT_EQ(bar->buttonTitle(1), "C");
  call("setTitleNViewSearchInputText", Json::array({"shoes"}));
  EXPECT_EQ(sync("getTitleNViewSearchInputText", Json::array({"w"})), "\"shoes\"");
  // Typing goes to the focused field, so the focus comes first. The typed "!" is appended to
  // "shoes", and the event carries the whole text.
  call("setTitleNViewSearchInputFocus", Json::array({true}));
  UIUserSimulator::perform({{"type", "!"}});
  app().runUntilIdle();
  ASSERT_FALSE(results("cb").empty());
  EXPECT_EQ(results("cb").back()["message"],
            Json({{"evt", "titleNViewSearchInputChanged"}, {"args", {{"text", "shoes!"}}}}));
  EXPECT_EQ(sync("getTitleNViewSearchInputText", Json::array({"nobody"})), "undefined");
}

// The virtual appSettings() is read while NXUIFixture::SetUp makes the application, so overriding
// it is enough to turn the setting on for the inherited setup.
class NXUIStreamOptionsTest : public NXUIOptionsTest {
 protected:
  Json appSettings() const override { return {{"streamApp", true}}; }
};

TEST_F(NXUIOptionsTest, FavoriteAndShareOptionsBelongToStreamApplicationsOnly) {
  call("setFavoriteOptions", Json::array({{{"k", 1}}}));
  // The setter has no effect without the streamApp setting, and the getter then answers the text
  // "null".
  EXPECT_EQ(frame("w")->mFavoriteOptions(), nullptr);
  EXPECT_EQ(ui().NViewsyncExecMethod(NXMethod::make(
                Json::array({"", "", "JSWindow_getFavoriteOptions:", Json::array({"w"})}), "main")),
            "null");
}

TEST_F(NXUIStreamOptionsTest, FavoriteAndShareOptionsAreStoredAndCleared) {
  const auto get = [this](const char* method) {
    return ui().NViewsyncExecMethod(
        NXMethod::make(Json::array({"", "", method, Json::array({"w"})}), "main"));
  };
  call("setFavoriteOptions", Json::array({{{"k", 1}}}));
  call("setShareOptions", Json::array({{{"s", 2}}}));
  EXPECT_EQ(get("JSWindow_getFavoriteOptions:"), "{\"k\":1}");
  EXPECT_EQ(get("JSWindow_getShareOptions:"), "{\"s\":2}");
  // An empty argument array clears the stored value, so the getter goes back to "null".
  call("setFavoriteOptions", Json::array());
  EXPECT_EQ(get("JSWindow_getFavoriteOptions:"), "null");
}

}  // namespace
