/*
 * Drives the app delegate through a simulated application and checks what arrives at the engine,
 * the window and the page controller. A test usually launches through the fixture, triggers a
 * system event or an engine request, then reads the result from the shared engine or the
 * application. The engine's start waits for a later run loop turn, so a test that needs it runs
 * the main loop after launching. One test skips the launch to reach a delegate that has no
 * controllers yet.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSArray.h"
#include "platform/graphics/UIColor.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSString.h"
#include "platform/uikit/UIScreen.h"
#include "tests/app/ShellFixture.h"

namespace {

using Log = std::vector<std::string>;

class AppDelegateTest : public ShellFixture {};

TEST_F(AppDelegateTest, StartUpShowsTheWindowBeforeTheEngineStartsOnALaterTurn) {
  // The launch has to return this value, so false shows that the engine's answer is passed on.
  prepareAnswer = false;
  // Runs inside launch(): the engine already has its delegate, but no window exists yet.
  onPrepare = [](MVRCore& core) {
    EXPECT_EQ(core.delegate(), application()->delegate());
    EXPECT_TRUE(application()->windows().empty());
  };
  observe("wxDebugModeopenHub", [this](const Ref<NSNotification>& notification) {
    log.push_back("hud");
    EXPECT_EQ(notification->object(), nullptr);
    auto window = application()->keyWindow();
    // Inside a lambda a failed ASSERT leaves just the lambda, which is enough to keep the next
    // line from using a null window.
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isHidden());
    EXPECT_FALSE(MVRCore::Instance()->isStarted());
  });

  Ref<AppDelegate> delegate = launch();
  EXPECT_FALSE(launched) << "the engine's answer is the launch's answer";
  // Preparing and the notification both happen within launch(), in this order; "start" is still
  // missing because it waits for the run loop.
  EXPECT_EQ(log, (Log{"prepare", "hud"}));
  EXPECT_FALSE(MVRCore::Instance()->isStarted());
  // Launching ends with the app active, the same code 16 that the "active" case of the next test
  // expects.
  EXPECT_EQ(eventCodes(), (std::vector<long>{16}));

  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(log, (Log{"prepare", "hud", "start"}));

  ASSERT_NE(delegate, nullptr);
  Ref<ViewController> page = delegate->h5ViewContoller();
  EXPECT_EQ(delegate->window(), application()->keyWindow());
  EXPECT_EQ(delegate->window()->frame(), UIScreen::mainScreen()->bounds());
  EXPECT_EQ(delegate->window()->rootViewController(), delegate->rootViewController());
  // Comparing the whole stack shows that the page is its single controller, not just its top one.
  EXPECT_EQ(delegate->rootViewController()->viewControllers(),
            (std::vector<Ref<UIViewController>>{page}));
  EXPECT_TRUE(delegate->rootViewController()->isNavigationBarHidden());
  EXPECT_TRUE(page->showLoadingView());
  EXPECT_FALSE(page->automaticallyAdjustsScrollViewInsets());
  EXPECT_TRUE(page->view()->backgroundColor()->isEqual(UIColor::whiteColor()));
  auto core = MVRCore::Instance();
  EXPECT_EQ(core->containerView(), page->view());
  EXPECT_EQ(core->persentViewController(), page);
  EXPECT_TRUE(core->loadingPageShown());
}

TEST_F(AppDelegateTest, LifeCycleEventsReachTheEngineAsNumberedEvents) {
  launch();
  struct Case {
    const char* name;
    void (UIApplication::*drive)();
    long code;
  };
  // The cases run in the order of a real trip away from the app and back, since they share one
  // launched application.
  for (const Case& c : {Case{"resign", &UIApplication::simulateResignActive, 15},
                        Case{"background", &UIApplication::simulateEnterBackground, 2},
                        Case{"foreground", &UIApplication::simulateEnterForeground, 3},
                        Case{"active", &UIApplication::simulateBecomeActive, 16}}) {
    SCOPED_TRACE(c.name);
    // Launching has already recorded an event, so the check is on growth by one rather than on a
    // total.
    auto before = MVRCore::Instance()->sysEvents().size();
    (application().get()->*c.drive)();
    auto events = MVRCore::Instance()->sysEvents();
    // An ASSERT, because back() on the next lines needs a list that isn't empty.
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().first, c.code);
    EXPECT_EQ(events.back().second, nullptr);
  }
}

TEST_F(AppDelegateTest, ShortcutsAndUserActivitiesAreHandedOnAndTheirHandlersCalled) {
  launch();
  auto item = NSString::make("compose");
  std::vector<bool> completions;
  application()->simulateShortcutItem(item, [&](bool done) { completions.push_back(done); });
  // Comparing the whole list catches a handler called twice as well as one never called or given
  // false.
  EXPECT_EQ(completions, (std::vector<bool>{true}));
  EXPECT_EQ(eventObjects(14), (std::vector<Ref<NSObject>>{item}));

  auto activity = NSString::make("https://example.org/page");
  int restorations = 0;
  // Starts as a real object, so the null found afterwards must have come from the handler's call.
  Ref<NSObject> restored = NSString::make("untouched");
  EXPECT_TRUE(application()->simulateContinueUserActivity(activity, [&](Ref<NSObject> objects) {
    ++restorations;
    restored = objects;
  }));
  EXPECT_EQ(restorations, 1);
  EXPECT_EQ(restored, nullptr);
  EXPECT_EQ(eventObjects(21), (std::vector<Ref<NSObject>>{activity}));
}

TEST_F(AppDelegateTest, OpenURLIsAlwaysAnsweredYesAndCarriesTheURLAndOptions) {
  launch();
  auto url = NSString::make("orvo://open?page=1");
  auto options = NSString::make("options");
  EXPECT_TRUE(application()->simulateOpenURL(url, options));
  // Opening without options must succeed too, and is recorded as a second event.
  EXPECT_TRUE(application()->simulateOpenURL(url, nullptr));

  auto objects = eventObjects(5);
  ASSERT_EQ(objects.size(), 2U);
  auto first = std::dynamic_pointer_cast<NSArray>(objects[0]);
  ASSERT_NE(first, nullptr);
  // References compare by identity, so the very objects passed in must arrive, URL first.
  EXPECT_EQ(first->objects(), (std::vector<Ref<NSObject>>{url, options}));
  auto second = std::dynamic_pointer_cast<NSArray>(objects[1]);
  ASSERT_NE(second, nullptr);
  // Even with null options the array keeps two entries, so the URL's place and the length don't
  // depend on the options. What stands second isn't checked.
  EXPECT_EQ(second->count(), 2U);
  EXPECT_EQ(second->objectAtIndex(0), url);
}

TEST_F(AppDelegateTest, TerminationDestroysTheEngine) {
  launch();
  // Lets the delayed start run first, so that termination meets an engine past its start-up.
  NSRunLoop::main().runUntilIdle();
  // Holding the old engine keeps its address from being reused, which makes the comparison after
  // termination reliable.
  Ref<MVRCore> running = MVRCore::Instance();
  application()->terminate();
  EXPECT_NE(MVRCore::Instance(), running);
  EXPECT_FALSE(MVRCore::Instance()->isStarted());
}

TEST_F(AppDelegateTest, WindowOrientationsFollowTheShowingControllerElseTheSettings) {
  // Portrait and landscape right: distinct from a plain controller's mask on a phone.
  Ref<AppDelegate> delegate = launch(Json{{"orientations", {1, 3}}});
  // The settings' 1 and 3 are orientation numbers, and the mask has the bit of each: 2 for
  // portrait and 8 for landscape right, 10 together.
  const unsigned long settingsMask =
      UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscapeRight;
  auto app = application();
  auto window = delegate->window();
  EXPECT_EQ(delegate->application_supportedInterfaceOrientationsForWindow(app, window),
            settingsMask);
  // A null window or a null application falls back to the settings instead of failing.
  EXPECT_EQ(delegate->application_supportedInterfaceOrientationsForWindow(app, nullptr),
            settingsMask);
  EXPECT_EQ(delegate->application_supportedInterfaceOrientationsForWindow(nullptr, window),
            settingsMask);

  auto plain = objc_new<UIViewController>();
  // Pushed without animation, so the plain controller is the showing one by the next line.
  delegate->rootViewController()->pushViewController_animated(plain, false);
  EXPECT_EQ(delegate->application_supportedInterfaceOrientationsForWindow(app, window),
            plain->supportedInterfaceOrientations());
  // If the two masks were equal, the check above couldn't tell which source had answered.
  EXPECT_NE(plain->supportedInterfaceOrientations(), settingsMask);
  EXPECT_EQ(delegate->application_supportedInterfaceOrientationsForWindow(app, nullptr),
            settingsMask);

  // A key window with no root: nothing is showing.
  auto empty = std::static_pointer_cast<UIWindow>(
      objc_new<UIWindow>()->initWithFrame(UIScreen::mainScreen()->bounds()));
  // Takes key status from the launched window, whose stack still shows the plain controller.
  // Asking about that old window now gives the settings' mask, so the answer depends on the key
  // window, not just on the argument.
  empty->makeKeyAndVisible();
  EXPECT_EQ(delegate->application_supportedInterfaceOrientationsForWindow(app, window),
            settingsMask);
}

TEST_F(AppDelegateTest, EngineRequestsReachTheRootControllerThroughTheRuntime) {
  Ref<AppDelegate> delegate = launch();
  auto core = MVRCore::Instance();
  auto page = delegate->h5ViewContoller();

  // One request has to show in three places: the page's own state, what the engine answers and the
  // application's status bar.
  core->setFullScreen(true);
  EXPECT_TRUE(page->isFullScreen());
  EXPECT_TRUE(core->isFullScreen());
  EXPECT_TRUE(application()->isStatusBarHidden());

  core->setStatusBarStyle(UIStatusBarStyleLightContent);
  EXPECT_EQ(page->preferredStatusBarStyle(), UIStatusBarStyleLightContent);
  EXPECT_EQ(core->getStatusBarStyle(), UIStatusBarStyleLightContent);
  EXPECT_EQ(application()->statusBarStyle(), UIStatusBarStyleLightContent);

  core->setStatusBarHidden(true);
  // Full screen has already hidden the application's status bar, so its state would prove nothing
  // here; the page's separate flag does.
  EXPECT_TRUE(page->statusBarHiddenNotBecauseOfFullScreen());

  core->setHomeIndicatorAutoHidden(true);
  EXPECT_TRUE(page->zv_homeIndicatorAutoHidden());
}

TEST_F(AppDelegateTest, RequestsBeforeLaunchingAnswerZeroAndChangeNothing) {
  // The engine may be asked during its own start-up, before the root controller exists.
  auto delegate = objc_new<AppDelegate>();
  // Sent by selector name, as a caller without the class's type would. The template argument names
  // the return type, and the arguments below are typed to match, such as 1L for a long.
  EXPECT_FALSE(objc_msgSend<bool>(delegate, sel_registerName("getStatusBarHidden")));
  EXPECT_EQ(objc_msgSend<long>(delegate, sel_registerName("getStatusBarStyle")), 0);
  objc_msgSend<void>(delegate, sel_registerName("wantsFullScreen:"), true);
  objc_msgSend<void>(delegate, sel_registerName("setStatusBarHidden:"), true);
  // Style 1 is light content, so finding the default style at the end shows that the request had
  // no effect.
  objc_msgSend<void>(delegate, sel_registerName("setStatusBarStyle:"), 1L);
  objc_msgSend<void>(delegate, sel_registerName("setHomeIndicatorAutoHidden:"), true);
  EXPECT_FALSE(application()->isStatusBarHidden());
  EXPECT_EQ(application()->statusBarStyle(), UIStatusBarStyleDefault);
}

}  // namespace
