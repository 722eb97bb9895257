/*
 * Starts an application object and drives it through its life cycle, rotation, memory warnings and
 * opened addresses, checking what reaches the delegate, notification observers and view
 * controllers. The delegate is created from its class name, so tests steer it through static
 * members and read its calls from a shared log. SetUp restores those switches, and start()
 * launches and then empties the log, so that a test sees just the events it causes. Tests that
 * need controllers put them on screen with showInWindow. A second fixture covers how the key
 * window sets the style of dynamic colours.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/foundation/Dispatch.h"
#include "platform/objc/FFIClosure.h"
#include "platform/objc/NSString.h"
#include "platform/uikit/UIApplicationMain.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/platform/uikit/UIKitTestClasses.h"

namespace {

using Log = std::vector<std::string>;

class UIApplicationTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // The log and the two switches are static and outlive a test. Resetting them here keeps an
    // answer changed by one test, such as a refused launch, from leaking into the next.
    uikitTestLog().clear();
    UIKitTestAppDelegate::launchAnswer = true;
    UIKitTestAppDelegate::allowedOrientations = UIInterfaceOrientationMaskAll;
  }

  Ref<UIApplication> start() {
    UIApplicationStartResult result = UIApplicationStart("", "UIKitTestAppDelegate");
    // EXPECT is used because a fatal ASSERT returns without a value and so cannot compile in a
    // function that returns one.
    EXPECT_EQ(result.code, UIApplicationStartResult::ok) << result.message;
    // Launching itself logs two lines, which the tests that use start() do not want to see.
    uikitTestLog().clear();
    return UIApplication::sharedApplication();
  }

  // A key window: navigation controller at the root, `page` on top.
  template <class Navigation = UINavigationController>
  Ref<UINavigationController> showInWindow(const Ref<UIViewController>& page) {
    auto navigation = objc_new<Navigation>()->initWithRootViewController(page);
    // Held in the fixture so that the window outlives this call whether or not anything else keeps
    // it.
    window = objc_new<UIWindow>();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    return navigation;
  }

  Ref<UIWindow> window;
};

TEST_F(UIApplicationTest, StartMakesTheDelegateByNameAndLaunchesWithoutBlocking) {
  // A delegate that answers false does not make the start fail: the code is still ok, the answer
  // appears in result.launched, and the application goes on to become active.
  UIKitTestAppDelegate::launchAnswer = false;
  UIApplicationStartResult result = UIApplicationStart("", "UIKitTestAppDelegate");
  EXPECT_EQ(result.code, UIApplicationStartResult::ok);
  EXPECT_FALSE(result.launched);
  Ref<UIApplication> application = UIApplication::sharedApplication();
  EXPECT_TRUE(application->delegate()->isKindOfClass(NSClassFromString("UIKitTestAppDelegate")));
  EXPECT_EQ(uikitTestLog(), (Log{"didFinishLaunching", "applicationDidBecomeActive:"}));
  EXPECT_EQ(application->applicationState(), UIApplicationStateActive);

  // One application per process: a second start is turned down with its own code instead of
  // replacing the first.
  EXPECT_EQ(UIApplicationStart("", "UIKitTestAppDelegate").code,
            UIApplicationStartResult::alreadyStarted);
}

TEST_F(UIApplicationTest, StartFailsWithACodeForUnknownClasses) {
  struct Case {
    const char* principal;
    const char* delegate;
    int code;
  };
  // An empty principal name is accepted, as the start in the other tests shows, but an empty
  // delegate name is not. That is why the last row expects the delegate's code and not the
  // application's.
  for (const Case& c :
       {Case{"", "NoSuchDelegate", UIApplicationStartResult::unknownDelegateClass},
        Case{"UIView", "UIKitTestAppDelegate", UIApplicationStartResult::unknownApplicationClass},
        Case{"", "", UIApplicationStartResult::unknownDelegateClass}}) {
    SCOPED_TRACE(c.delegate);
    // Each row has to begin without a started application, or it could get alreadyStarted instead
    // of the code under test.
    UIApplication::resetForTesting();
    UIApplicationStartResult result = UIApplicationStart(c.principal, c.delegate);
    EXPECT_EQ(result.code, c.code);
    EXPECT_FALSE(result.message.empty());
    // The shared application can still be asked after a failed start; it just has no delegate.
    EXPECT_EQ(UIApplication::sharedApplication()->delegate(), nullptr);
  }
}

TEST_F(UIApplicationTest, MainRunsTheLoopUntilTerminated) {
  // Queued before the call below, because UIApplicationMain does not return until the application
  // is terminated. Without this block the test would hang.
  dispatch_after(5, dispatch_get_main_queue(),
                 [] { UIApplication::sharedApplication()->terminate(); });
  // argv holds pointers to mutable characters, which a string literal cannot give, and ends with a
  // null pointer as it does in main.
  char name[] = "orvo";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(UIApplicationMain(1, argv, nullptr, "UIKitTestAppDelegate"), 0);
  EXPECT_EQ(uikitTestLog(), (Log{"didFinishLaunching",
                                 "applicationDidBecomeActive:", "applicationWillTerminate:"}));
  UIApplication::resetForTesting();
  // No terminate is queued this time, so a failed start has to return its code without entering
  // the loop.
  EXPECT_EQ(UIApplicationMain(1, argv, nullptr, "NoSuchDelegate"),
            UIApplicationStartResult::unknownDelegateClass);
}

TEST_F(UIApplicationTest, LifeCycleDriversReachDelegateAndObservers) {
  Ref<UIApplication> application = start();
  struct Case {
    // A pointer to a member function, so that the four drivers can share one loop.
    void (UIApplication::*driver)();
    const char* selector;
    const char* notification;
    UIApplicationState state;
  };
  // The order matters, since each row starts from the state the one before it left. The
  // application begins active, then goes inactive, background, inactive and active again; coming
  // to the foreground does not activate it by itself.
  const Case cases[] = {
      {&UIApplication::simulateResignActive, "applicationWillResignActive:",
       UIApplicationWillResignActiveNotification, UIApplicationStateInactive},
      {&UIApplication::simulateEnterBackground, "applicationDidEnterBackground:",
       UIApplicationDidEnterBackgroundNotification, UIApplicationStateBackground},
      {&UIApplication::simulateEnterForeground, "applicationWillEnterForeground:",
       UIApplicationWillEnterForegroundNotification, UIApplicationStateInactive},
      {&UIApplication::simulateBecomeActive, "applicationDidBecomeActive:",
       UIApplicationDidBecomeActiveNotification, UIApplicationStateActive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    uikitTestLog().clear();
    // A new counter is made for each row before its driver runs, so the expected count is 1 every
    // time.
    auto posted = countNotifications(c.notification);
    (application.get()->*c.driver)();
    EXPECT_EQ(uikitTestLog(), Log{c.selector});
    EXPECT_EQ(*posted, 1);
    EXPECT_EQ(application->applicationState(), c.state);
  }

  uikitTestLog().clear();
  application->terminate();
  // The second call must add nothing: the log below holds a single line.
  application->terminate();
  EXPECT_EQ(uikitTestLog(), Log{"applicationWillTerminate:"});
}

TEST_F(UIApplicationTest, UrlShortcutAndActivityDriversPassTheDelegatesAnswers) {
  Ref<UIApplication> application = start();
  EXPECT_TRUE(application->simulateOpenURL(NSString::make("orvo://open"), nullptr));
  // A list instead of a flag, so that a handler called twice fails the test as well as one given
  // the wrong answer.
  std::vector<bool> shortcutDone;
  application->simulateShortcutItem(NSString::make("scan"),
                                    [&](bool done) { shortcutDone.push_back(done); });
  int restored = 0;
  EXPECT_TRUE(application->simulateContinueUserActivity(NSString::make("link"),
                                                        [&](Ref<NSObject>) { ++restored; }));
  EXPECT_EQ(uikitTestLog(), (Log{"openURL orvo://open", "shortcut scan", "activity link"}));
  EXPECT_EQ(shortcutDone, std::vector<bool>{true});
  EXPECT_EQ(restored, 1);

  // A delegate without these methods: NO, and nothing runs.
  application->setDelegate(objc_new<UIKitTestSilentDelegate>());
  EXPECT_FALSE(application->simulateOpenURL(NSString::make("orvo://open"), nullptr));
  // The size stays at 1 from the earlier shortcut, which shows that the handler was not called,
  // not even with false.
  application->simulateShortcutItem(nullptr, [&](bool done) { shortcutDone.push_back(done); });
  EXPECT_EQ(shortcutDone.size(), 1u);
}

TEST_F(UIApplicationTest, MemoryWarningReachesDelegateObserversAndEveryController) {
  Ref<UIApplication> application = start();
  auto page = objc_new<UIKitTestController>();
  auto pushed = objc_new<UIKitTestController>();
  auto sheet = objc_new<UIKitTestController>();
  Ref<UINavigationController> navigation = showInWindow(page);
  // The page is now covered by the pushed controller, which in turn presents the sheet. Both steps
  // are unanimated, so the whole tree is in place before the warning is sent.
  navigation->pushViewController_animated(pushed, false);
  pushed->presentViewController_animated_completion(sheet, false, nullptr);
  auto posted = countNotifications(UIApplicationDidReceiveMemoryWarningNotification);

  application->simulateMemoryWarning();
  EXPECT_EQ(uikitTestLog(), Log{"applicationDidReceiveMemoryWarning:"});
  EXPECT_EQ(*posted, 1);
  for (const Ref<UIViewController>& each :
       {Ref<UIViewController>(navigation), Ref<UIViewController>(page),
        Ref<UIViewController>(pushed), Ref<UIViewController>(sheet)}) {
    // Exactly one each: a controller that is reachable by two routes, as a child and through a
    // presentation, must not be warned twice.
    EXPECT_EQ(each->record().memoryWarnings, 1);
  }
}

TEST_F(UIApplicationTest, RotationReachesTheRootAndFollowsItsPreferences) {
  Ref<UIApplication> application = start();
  auto page = objc_new<UIKitTestController>();
  Ref<UINavigationController> navigation = showInWindow(page);
  auto posted = countNotifications(UIApplicationDidChangeStatusBarOrientationNotification);

  EXPECT_TRUE(application->simulateRotation(UIInterfaceOrientationLandscapeRight, 0.4));
  EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
  // UIKit names the two landscape sides in opposite ways: an interface in landscape right belongs
  // to a device in landscape left.
  EXPECT_EQ(UIDevice::currentDevice()->orientation(), UIDeviceOrientationLandscapeLeft);
  EXPECT_EQ(*posted, 1);
  // Width and height have swapped on the screen, and the next two checks follow the new size down
  // to the window and the root view.
  EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 844, 390));
  EXPECT_EQ(window->bounds(), UIScreen::mainScreen()->bounds());
  EXPECT_EQ(navigation->view()->frame(), window->bounds());
  // The root hears it and, as a container, passes it to its top controller.
  using Rotations = std::vector<std::pair<UIInterfaceOrientation, double>>;
  EXPECT_EQ(navigation->record().rotations,
            (Rotations{{UIInterfaceOrientationLandscapeRight, 0.4}}));
  EXPECT_EQ(page->record().rotations, navigation->record().rotations);
  EXPECT_FALSE(application->simulateRotation(UIInterfaceOrientationLandscapeRight));  // no change

  // Refused: by the delegate's mask, then by a controller presented on top, then by one that
  // does not autorotate. The device still turns.
  UIKitTestAppDelegate::allowedOrientations = UIInterfaceOrientationMaskLandscape;
  EXPECT_FALSE(application->simulateRotation(UIInterfaceOrientationPortrait));
  EXPECT_EQ(UIDevice::currentDevice()->orientation(), UIDeviceOrientationPortrait);
  // Opened again so that the next refusal can come from the presented player and not from the
  // delegate.
  UIKitTestAppDelegate::allowedOrientations = UIInterfaceOrientationMaskAll;
  auto player = objc_new<UIKitTestController>();
  player->mask = UIInterfaceOrientationMaskLandscapeRight;
  page->presentViewController_animated_completion(player, false, nullptr);
  EXPECT_FALSE(application->simulateRotation(UIInterfaceOrientationPortrait));
  // With the mask wide open, autorotates is the one setting left on the player that can refuse.
  player->mask = UIInterfaceOrientationMaskAll;
  player->autorotates = false;
  EXPECT_FALSE(application->simulateRotation(UIInterfaceOrientationPortrait));
  // 9 is not an orientation value and is refused like the others.
  EXPECT_FALSE(application->simulateRotation(9));
  // After all the refusals the interface, the notification count and the page's record still show
  // just the first rotation.
  EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
  EXPECT_EQ(*posted, 1);
  EXPECT_EQ(page->record().rotations.size(), 1u);
}

TEST_F(UIApplicationTest, OrientationMethodsAddedAtRunTimeDecide) {
  Ref<UIApplication> application = start();
  // Added once per process; a repeated run finds it in place.
  class_addMethod(UIKitTestNavigation::class_(), sel_registerName("supportedInterfaceOrientations"),
                  imp_implementationWithHandler(
                      "Q@:",
                      [](void* result, void**, NSMethodSignature&) {
                        const unsigned long portraitOnly = UIInterfaceOrientationMaskPortrait;
                        // The handler gets a raw result buffer, so the bytes copied must match the
                        // width that Q declares. This relies on unsigned long having 64 bits.
                        std::memcpy(result, &portraitOnly, sizeof portraitOnly);
                      }),
                  "Q@:");
  showInWindow<UIKitTestNavigation>(objc_new<UIKitTestController>());
  // SetUp left the delegate's mask open to all orientations, so the delegate is not what refuses
  // here.
  EXPECT_FALSE(application->simulateRotation(UIInterfaceOrientationLandscapeLeft));
  EXPECT_FALSE(application->simulateRotation(UIInterfaceOrientationPortraitUpsideDown));
  EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientationPortrait);
}

TEST_F(UIApplicationTest, OpenedAddressesKeepOnlyTheLatest) {
  Ref<UIApplication> application = start();
  for (int i = 0; i < 300; ++i) {
    EXPECT_TRUE(application->openURL("https://example.com/" + std::to_string(i)));
  }
  const auto& opened = application->openedURLs();
  // 300 addresses go in and 256 stay, so the first 44, numbered 0 to 43, are dropped and number 44
  // becomes the oldest. The check is fatal because front() and back() need a list that is not
  // empty.
  ASSERT_EQ(opened.size(), 256u);
  EXPECT_EQ(opened.front(), "https://example.com/44");
  EXPECT_EQ(opened.back(), "https://example.com/299");
}

class UIWindowStyleTest : public UIKitFixture {
 protected:
  // The current style is shared by the whole process, so it goes back to light for whichever test
  // runs next.
  void TearDown() override {
    UIColor::setCurrentUserInterfaceStyle(UIUserInterfaceStyleLight);
    UIKitFixture::TearDown();
  }
};

TEST_F(UIWindowStyleTest, BecomingKeyBringsTheWindowsForcedStyleToDynamicColours) {
  auto dark = objc_new<UIWindow>();
  dark->init();
  dark->setOverrideUserInterfaceStyle(UIUserInterfaceStyleDark);  // not key: nothing yet
  EXPECT_EQ(UIColor::currentUserInterfaceStyle(), UIUserInterfaceStyleLight);
  auto plain = objc_new<UIWindow>();
  plain->init();
  // The dark window comes round twice to show that its style is applied each time it becomes key,
  // not just the first time. The plain window forces nothing and brings light back.
  const std::vector<std::pair<Ref<UIWindow>, UIUserInterfaceStyle>> steps{
      {dark, UIUserInterfaceStyleDark},
      {plain, UIUserInterfaceStyleLight},
      {dark, UIUserInterfaceStyleDark},
  };
  for (const auto& [window, style] : steps) {
    window->makeKeyWindow();
    EXPECT_EQ(UIColor::currentUserInterfaceStyle(), style);
  }
  // Dark is current after the last step, so this checks that the other way of becoming key also
  // switches the style.
  plain->makeKeyAndVisible();
  EXPECT_EQ(UIColor::currentUserInterfaceStyle(), UIUserInterfaceStyleLight);
}

}  // namespace
