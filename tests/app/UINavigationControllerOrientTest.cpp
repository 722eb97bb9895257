/*
 * Checks how a navigation controller answers rotation questions and whether a simulated rotation
 * obeys those answers. Two helpers send the selectors by name, as a caller without the class's
 * header would. Each test starts the application with engine settings, then compares the replies
 * with what a turn to 3 does.
 */
#include <gtest/gtest.h>

#include "platform/objc/MessageSend.h"
#include "tests/app/ShellFixture.h"

namespace {

class UINavigationControllerOrientTest : public ShellFixture {};

bool autorotates(const Ref<UINavigationController>& navigation) {
  return objc_msgSend<bool>(navigation, sel_registerName("shouldAutorotate"));
}

unsigned long orientations(const Ref<UINavigationController>& navigation) {
  return objc_msgSend<unsigned long>(navigation,
                                     sel_registerName("supportedInterfaceOrientations"));
}

TEST_F(UINavigationControllerOrientTest, TheEngineLockStopsRotation) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    // The list permits 3 in both rounds, so the lock alone decides: unlocked gives one event 11
    // carrying 3, locked gives a refused turn and no event.
    Ref<AppDelegate> delegate = relaunch(Json{{"lockScreen", locked}, {"orientations", {1, 3}}});
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(autorotates(delegate->rootViewController()), !locked);
    EXPECT_EQ(application()->simulateRotation(3), !locked);
    EXPECT_EQ(eventNumbers(11), locked ? std::vector<long>{} : std::vector<long>{3});
  }
}

TEST_F(UINavigationControllerOrientTest, OrientationsAreTheWebContainersOrPortraitOnly) {
  Ref<AppDelegate> delegate = launch(Json{{"orientations", {1, 3}}});
  ASSERT_NE(delegate, nullptr);
  auto navigation = delegate->rootViewController();
  const unsigned long settingsMask =
      UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscapeRight;
  EXPECT_EQ(orientations(navigation), settingsMask);

  // Any other controller on top turns the stack portrait only, whatever it supports itself.
  navigation->pushViewController_animated(objc_new<UIViewController>(), false);
  EXPECT_EQ(orientations(navigation), UIInterfaceOrientationMaskPortrait);
  EXPECT_FALSE(application()->simulateRotation(3));

  // After the pop the settings mask is back without a relaunch, so the answer depends on the
  // controller on top at the time of the call.
  navigation->popViewControllerAnimated(false);
  EXPECT_EQ(orientations(navigation), settingsMask);
  EXPECT_TRUE(application()->simulateRotation(3));
}

}  // namespace
