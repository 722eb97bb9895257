/*
 * Tests how the engine's screen lock and its configured and temporary orientations decide which
 * turns happen. A key window with a controller that asks the engine stands in for the
 * application's page, so simulated user turns go through the same questions while the host's own
 * turns are made through KJDevice. The core is shared by the whole process, so the fixture sets
 * its state before each test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include "host/KJDevice.h"
#include "host/MVRCore.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace {

using Json = nlohmann::ordered_json;

// Answers as the application's page controller does: the engine's orientations, and no
// turning while the engine says the screen is locked.
class LockingController : public UIViewController {
  OBJC_CLASS(LockingController, UIViewController);
  bool shouldAutorotate() const override { return !MVRCore::Instance()->lockScreen(); }
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
    return MVRCore::Instance()->settings()->supportedInterfaceOrientations();
  }
};

class HostOrientationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIApplication::resetForTesting();
    window_ = objc_new<UIWindow>();
    window_->initWithFrame({{0, 0}, {320, 480}});
    window_->setRootViewController(objc_new<LockingController>());
    // The window has to be key and visible with its controller in place before a test rotates
    // anything, since the controller supplies the answers about turning.
    window_->makeKeyAndVisible();
    settings({1, 3, 4});
  }
  void TearDown() override {
    // The lock and the settings live in the shared core and would otherwise carry over into later
    // tests.
    MVRCore::unlockScreen_class();
    MVRCore::Instance()->setSettings(MVRCoreSettings::make(Json::object()));
    UIApplication::resetForTesting();
  }
  static void settings(Json orientations) {
    MVRCore::Instance()->setSettings(MVRCoreSettings::make({{"orientations", orientations}}));
  }
  static long statusBar() { return UIApplication::sharedApplication()->statusBarOrientation(); }

  Ref<UIWindow> window_;
};

}  // namespace

// The body is empty because the overrides are ordinary virtual functions and no selectors need
// registering.
OBJC_IMPLEMENT(LockingController) {}

TEST_F(HostOrientationTest, LockIsIdempotentAndTheHostsOwnTurnPassesIt) {
  MVRCore::lockScreen_class();
  // The lock is a state and not a count: one unlock further down releases both calls.
  MVRCore::lockScreen_class();
  EXPECT_TRUE(MVRCore::Instance()->lockScreen());
  EXPECT_FALSE(UIApplication::sharedApplication()->simulateRotation(3));  // the user's turn
  KJDevice::setDeviceInterfaceOrientation(3);
  EXPECT_EQ(statusBar(), 3);
  EXPECT_TRUE(MVRCore::Instance()->lockScreen());  // still held after the host's turn
  MVRCore::unlockScreen_class();
  EXPECT_FALSE(MVRCore::Instance()->lockScreen());
  // Unlocking when nothing is locked changes nothing.
  MVRCore::unlockScreen_class();
  EXPECT_FALSE(MVRCore::Instance()->lockScreen());
  KJDevice::setDeviceInterfaceOrientation(0);  // outside 1 to 4: nothing turns
  EXPECT_EQ(statusBar(), 3);
}

TEST_F(HostOrientationTest, TemporaryMaskNarrowsTheConfiguredOrientations) {
  struct Case {
    Json configured;
    unsigned long temp;
    unsigned long supported;
    // Whether orientation 4 is in the configured list, whatever the temporary mask says.
    bool configSupportsLeft;
  };
  // Orientation n is bit n, so 1, 3 and 4 give 2 + 8 + 16 = 26, or 0b11010. A temporary mask of 16
  // overlaps that and leaves 16. With only 1 configured, 16 overlaps nothing and the configured
  // 0b10 stands; 1024 is ignored in the same way. A null list counts as orientation 1 alone.
  const Case cases[] = {
      {{1, 3, 4}, 0, 0b11010, true}, {{1, 3, 4}, 16, 16, true}, {{1, 3, 4}, 8, 8, true},
      {{1}, 16, 0b10, false},        {Json(), 16, 0b10, false}, {{1, 3, 4}, 1024, 0b11010, true},
  };
  for (const Case& c : cases) {
    settings(c.configured);
    MVRCore::Instance()->settings()->setTempOrientation(c.temp);
    EXPECT_EQ(MVRCore::Instance()->settings()->supportedInterfaceOrientations(), c.supported)
        << c.configured << " " << c.temp;
    // A temporary mask of 8 leaves out orientation 4, yet this still answers true: it reads the
    // configuration only.
    EXPECT_EQ(MVRCore::Instance()->settings()->configSupportOrientation(4), c.configSupportsLeft)
        << c.configured << " " << c.temp;
  }
}

TEST_F(HostOrientationTest, CallsAreRecordedInOrderAndHeard) {
  std::vector<std::string> heard;
  MVRCore::Instance()->setHostCallListener(
      [&heard](const std::string& call) { heard.push_back(call); });
  MVRCore::Instance()->settings()->setTempOrientation(8);
  KJDevice::setDeviceInterfaceOrientation(3);
  MVRCore::lockScreen_class();
  // The listener refers to a local vector, so it must be removed before the test returns.
  MVRCore::Instance()->setHostCallListener(nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"setTempOrientation: 8",
                                             "setDeviceInterfaceOrientation: 3", "lockScreen"}));
  const auto all = MVRCore::Instance()->hostCalls();
  ASSERT_GE(all.size(), 3U);
  // The core's record may hold calls from before this test, so only its last three are compared
  // with what was heard.
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), all.end() - 3));
}
