/*
 * Drives the page's view controller through a launched application and checks how it handles the
 * status bar, rotation, the home indicator, memory warnings and the playground toast. A test
 * starts the application with chosen settings and device values, acts on the page or the
 * application, then compares three views of the result: the controller's own getters, the
 * application's state, and the events that reached the engine. Counters in the page's record show
 * whether an update was really asked for, which the final state alone cannot tell.
 */
#include <gtest/gtest.h>

#include "host/H5QUIToast.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/ShellFixture.h"

namespace {

using Numbers = std::vector<long>;

class ViewControllerTest : public ShellFixture {
 protected:
  // Goes through relaunch so that a loop can call it once per case with new settings. It returns
  // null when no delegate comes back, hence the ASSERT_NE after each call.
  Ref<ViewController> launchPage(const Json& settings = Json::object(),
                                 const Json& device = Json::object()) {
    Ref<AppDelegate> delegate = relaunch(settings, device);
    return delegate != nullptr ? delegate->h5ViewContoller() : nullptr;
  }
};

// Orientation 2 is left out. The turns used with these settings are to 1, 3 and 4, so each of them
// must be accepted.
const nlohmann::ordered_json kAllButUpsideDown{{"orientations", {1, 3, 4}}};

TEST_F(ViewControllerTest, RotationHidesTheBarOnPhonesInLandscapeAndAlwaysReportsIt) {
  struct Case {
    const char* name;
    const char* idiom;
    bool fullScreen;
    bool hostHidBar;  // the host asked for the bar hidden before turning
    // Passed to simulateRotation in this order; event 11 must later report exactly the same
    // numbers.
    Numbers turns;
    bool markAfter;  // statusBarHiddenNotBecauseOfFullScreen
    // In each row this equals fullScreen || markAfter: the bar is hidden for either reason and
    // shown when neither holds.
    bool barHiddenAfter;
  };
  // The host's mark shows the difference between the idioms. With the bar hidden by the host and
  // turns 3 then 1, a phone ends with the mark cleared and the bar shown, while a tablet ends with
  // both still true.
  const Case cases[] = {
      {"phone to landscape", "phone", false, false, {3}, true, true},
      {"phone back to portrait", "phone", false, false, {4, 1}, false, false},
      {"phone portrait clears the host's mark", "phone", false, true, {3, 1}, false, false},
      {"phone full screen to landscape", "phone", true, false, {4}, false, true},
      {"phone full screen back to portrait", "phone", true, false, {3, 1}, false, true},
      {"tablet to landscape", "pad", false, false, {3}, false, false},
      {"tablet keeps the host's mark", "pad", false, true, {3, 1}, true, true},
      {"tablet full screen", "pad", true, false, {4, 1}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<ViewController> page = launchPage(kAllButUpsideDown, Json{{"idiom", c.idiom}});
    ASSERT_NE(page, nullptr);
    // Both states are set before the first turn, so the rotation has something to keep or clear.
    page->wantsFullScreen(c.fullScreen);
    if (c.hostHidBar) page->setStatusBarHidden(true);
    for (long turn : c.turns) EXPECT_TRUE(application()->simulateRotation(turn));
    EXPECT_EQ(page->statusBarHiddenNotBecauseOfFullScreen(), c.markAfter);
    EXPECT_EQ(page->isFullScreen(), c.fullScreen);
    EXPECT_EQ(application()->isStatusBarHidden(), c.barHiddenAfter);
    EXPECT_EQ(page->prefersStatusBarHidden(), c.barHiddenAfter);
    // Entering full screen adds no 0 to the list here, unlike on generation 1 in the next test.
    EXPECT_EQ(eventNumbers(11), c.turns);
  }
}

TEST_F(ViewControllerTest, FullScreenAlreadyInForceChangesNothing) {
  for (long generation : {1L, 2L}) {
    SCOPED_TRACE(generation);
    Ref<ViewController> page = launchPage(Json::object(), Json{{"osGenerationCode", generation}});
    ASSERT_NE(page, nullptr);
    // A recognisable animation: any change of the bar would overwrite it.
    application()->setStatusBarHidden_withAnimation(false, UIStatusBarAnimationSlide);
    // Taken after the launch, so the checks below measure this call alone and not the updates made
    // while starting.
    const int updates = page->record().statusBarAppearanceUpdates;
    const CGRect frame = page->view()->frame();

    page->wantsFullScreen(false);
    EXPECT_TRUE(eventObjects(11).empty());
    EXPECT_EQ(application()->lastStatusBarAnimation(), UIStatusBarAnimationSlide);
    EXPECT_EQ(page->record().statusBarAppearanceUpdates, updates);
    EXPECT_EQ(page->view()->frame(), frame);

    page->wantsFullScreen(true);
    EXPECT_TRUE(page->isFullScreen());
    EXPECT_TRUE(application()->isStatusBarHidden());
    // None in place of Slide shows that this request did reach the bar, unlike the one above.
    EXPECT_EQ(application()->lastStatusBarAnimation(), UIStatusBarAnimationNone);
    // Only the older systems hear of it as a rotation to "no orientation".
    EXPECT_EQ(eventNumbers(11), generation <= 1 ? Numbers{0} : Numbers{});
    // Asking again must not report again: on generation 1 the count stays 1, where a second event
    // would make it 2.
    page->wantsFullScreen(true);
    EXPECT_EQ(eventNumbers(11).size(), generation <= 1 ? 1U : 0U);
  }
}

TEST_F(ViewControllerTest, OlderSystemsReframeTheViewAroundTheBar) {
  Ref<ViewController> page =
      launchPage(kAllButUpsideDown,
                 Json{{"osGenerationCode", 1}, {"screen", {{"width", 320}, {"height", 480}}}});
  ASSERT_NE(page, nullptr);
  page->wantsFullScreen(true);
  EXPECT_EQ(page->view()->frame(), CGRectMake(0, 0, 320, 480));
  EXPECT_TRUE(page->getStatusBarHidden());

  page->wantsFullScreen(false);
  // In portrait the bar moves the origin down by 20 and shortens the view: 480 - 20 = 460.
  EXPECT_EQ(page->view()->frame(), CGRectMake(0, 20, 320, 460));
  EXPECT_FALSE(page->getStatusBarHidden());
  EXPECT_EQ(application()->lastStatusBarAnimation(), UIStatusBarAnimationFade);

  // In landscape the bar takes its width off the side.
  ASSERT_TRUE(application()->simulateRotation(3));
  // The turn itself hid the bar, so it has to be shown again before the frame can leave room for
  // it.
  EXPECT_TRUE(page->getStatusBarHidden());
  page->setStatusBarHidden(false);
  // The turned screen is 480 by 320, and 480 - 20 = 460 is left for the width. The origin stays at
  // 0, 0.
  EXPECT_EQ(page->view()->frame(), CGRectMake(0, 0, 460, 320));
}

TEST_F(ViewControllerTest, InitTakesFullScreenFromTheSettingsWhenTheBarDisagrees) {
  struct Case {
    const char* name;
    bool barHiddenBefore;
    bool fullScreenSetting;
    bool fullScreenAfter;
  };
  for (const Case& c : {Case{"shown, settings full", false, true, true},
                        Case{"hidden, settings not full", true, false, false},
                        Case{"hidden, settings full", true, true, true}}) {
    SCOPED_TRACE(c.name);
    resetWorld();
    // Must come before the launch, so that the controller finds this bar state when it starts and
    // can compare it with the setting.
    application()->setStatusBarHidden(c.barHiddenBefore);
    Ref<ViewController> page = launch(Json{{"fullScreen", c.fullScreenSetting}})->h5ViewContoller();
    EXPECT_EQ(page->isFullScreen(), c.fullScreenAfter);
    EXPECT_EQ(application()->isStatusBarHidden(), c.fullScreenAfter);
  }
}

TEST_F(ViewControllerTest, StatusBarStyleInForceChangesNothingNotEvenTheStoredField) {
  Ref<ViewController> page = launchPage(Json{{"statusBarStyle", UIStatusBarStyleLightContent}});
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getStatusBarStyle(), UIStatusBarStyleLightContent);
  EXPECT_EQ(application()->statusBarStyle(), UIStatusBarStyleLightContent);

  // The application shows a style that the controller does not store.
  application()->setStatusBarStyle(UIStatusBarStyleDarkContent);
  const int updates = page->record().statusBarAppearanceUpdates;
  // The request equals the application's style but not the stored one. It is dropped all the same,
  // so the comparison is with the application and the getter goes on answering LightContent.
  page->setStatusBarStyle(UIStatusBarStyleDarkContent);
  EXPECT_EQ(page->getStatusBarStyle(), UIStatusBarStyleLightContent);
  EXPECT_EQ(page->record().statusBarAppearanceUpdates, updates);

  // Default differs from the application's DarkContent, so this time the style is stored, applied
  // and followed by one update.
  page->setStatusBarStyle(UIStatusBarStyleDefault);
  EXPECT_EQ(page->getStatusBarStyle(), UIStatusBarStyleDefault);
  EXPECT_EQ(application()->statusBarStyle(), UIStatusBarStyleDefault);
  EXPECT_EQ(page->record().statusBarAppearanceUpdates, updates + 1);

  // Where controllers cannot update the bar, the application is told directly.
  UIDeviceSettings::current().answersStatusBarAppearanceUpdate = false;
  page->setStatusBarStyle(UIStatusBarStyleLightContent);
  EXPECT_EQ(application()->statusBarStyle(), UIStatusBarStyleLightContent);
  EXPECT_EQ(page->getStatusBarStyle(), UIStatusBarStyleLightContent);
}

TEST_F(ViewControllerTest, HomeIndicatorUpdatesOnlyOnChangeAndOnNewerSystems) {
  struct Case {
    const char* version;
    int updates;
  };
  for (const Case& c : {Case{"17.0", 1}, Case{"11.0", 1}, Case{"10.3", 0}}) {
    SCOPED_TRACE(c.version);
    Ref<ViewController> page = launchPage(Json::object(), Json{{"systemVersion", c.version}});
    ASSERT_NE(page, nullptr);
    // False is already in force and must cost no update. Of the two calls with true only the first
    // is a change, which gives the 1 in the table; 10.3 gives 0 but still keeps the flag.
    page->setHomeIndicatorAutoHidden(false);
    EXPECT_EQ(page->record().homeIndicatorUpdates, 0);
    page->setHomeIndicatorAutoHidden(true);
    page->setHomeIndicatorAutoHidden(true);
    EXPECT_TRUE(page->prefersHomeIndicatorAutoHidden());
    EXPECT_EQ(page->record().homeIndicatorUpdates, c.updates);
  }
}

TEST_F(ViewControllerTest, MemoryWarningTellsTheEngineBeforeTheBase) {
  Ref<ViewController> page = launchPage();
  ASSERT_NE(page, nullptr);
  std::vector<int> warningsSeenByTheEngine;
  MVRCore::Instance()->setSysEventListener([&](long code, const Ref<NSObject>& object) {
    if (code != 10) return;
    EXPECT_EQ(object, nullptr);
    // The count is read while the engine is being told. A 0 here and a 1 afterwards prove the
    // order: the base records the warning after the engine has heard of it.
    warningsSeenByTheEngine.push_back(page->record().memoryWarnings);
  });
  application()->simulateMemoryWarning();
  EXPECT_EQ(warningsSeenByTheEngine, (std::vector<int>{0}));
  EXPECT_EQ(page->record().memoryWarnings, 1);
}

TEST_F(ViewControllerTest, OrientationsComeFromTheEngineSettings) {
  Ref<ViewController> page = launchPage(Json{{"orientations", {1, 3}}});
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->supportedInterfaceOrientations(),
            UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscapeRight);
  // The same settings list decides both answers: 1 and 3 form the mask above and are allowed one
  // by one, while 2 and 4 are refused.
  for (auto [orientation, allowed] :
       {std::pair{1L, true}, std::pair{2L, false}, std::pair{3L, true}, std::pair{4L, false}}) {
    EXPECT_EQ(page->shouldAutorotateToInterfaceOrientation(orientation), allowed) << orientation;
  }
}

TEST_F(ViewControllerTest, SyncDebugShowsTheToastForThePlayground) {
  const std::string resigned = "The current application is running on the re-signed playground.";
  const std::string custom =
      "The current application is running in the custom debugging playground. Please do not "
      "check the custom debugging playground when you package the official version.";
  struct Case {
    const char* appID;
    bool syncDebug;
    std::vector<std::string> toasts;
  };
  for (const Case& c : {Case{"Quillwright", true, {resigned}}, Case{"Other", true, {custom}},
                        Case{"Quillwright", false, {}}}) {
    SCOPED_TRACE(c.appID);
    resetWorld();
    // Set before the launch, because the toast is chosen while the application starts.
    appID = c.appID;
    launch(Json{{"syncDebug", c.syncDebug}});
    std::vector<std::string> texts;
    for (const auto& shown : H5QUIToast::shownForTesting()) {
      texts.push_back(shown.text);
      EXPECT_EQ(shown.verticalAlignment, 2);
    }
    // Comparing whole lists also checks the number of toasts: one with syncDebug on, none with it
    // off.
    EXPECT_EQ(texts, c.toasts);
  }
}

}  // namespace
