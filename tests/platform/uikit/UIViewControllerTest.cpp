#include <gtest/gtest.h>

#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/platform/uikit/UIKitTestClasses.h"

namespace {

class UIViewControllerTest : public UIKitFixture {
 protected:
  // A key window whose root is a navigation controller holding `page`, as the shell builds.
  void showInWindow(const Ref<UIViewController>& page) {
    navigation = objc_new<UINavigationController>()->initWithRootViewController(page);
    window = objc_new<UIWindow>();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }

  Ref<UINavigationController> navigation;
  Ref<UIWindow> window;
};

TEST_F(UIViewControllerTest, ViewLoadsOnceOnFirstUse) {
  auto controller = objc_new<UIKitTestController>();
  EXPECT_FALSE(controller->isViewLoaded());
  Ref<UIView> view = controller->view();
  EXPECT_EQ(controller->view(), view);
  EXPECT_EQ(controller->loadViewCalls, 1);
  EXPECT_EQ(controller->viewDidLoadCalls, 1);
  EXPECT_EQ(view->frame(), UIScreen::mainScreen()->bounds());

  // A loadView that makes no view still leaves the controller with one.
  auto careless = objc_new<UIKitTestController>();
  careless->makesNoView = true;
  EXPECT_NE(careless->view(), nullptr);
  EXPECT_EQ(careless->viewDidLoadCalls, 1);
}

TEST_F(UIViewControllerTest, StatusBarFollowsTheShowingControllerOnUpdateRequest) {
  auto page = objc_new<UIKitTestController>();
  showInWindow(page);
  Ref<UIApplication> application = UIApplication::sharedApplication();
  EXPECT_FALSE(application->isStatusBarHidden());

  page->hidden = true;
  page->style = UIStatusBarStyleLightContent;
  EXPECT_FALSE(application->isStatusBarHidden());  // nothing until asked
  page->setNeedsStatusBarAppearanceUpdate();
  EXPECT_TRUE(application->isStatusBarHidden());
  EXPECT_EQ(application->statusBarStyle(), UIStatusBarStyleLightContent);
  EXPECT_EQ(application->lastStatusBarAnimation(), UIStatusBarAnimationFade);
  EXPECT_EQ(page->record().statusBarAppearanceUpdates, 1);

  // A controller that is not showing does not decide.
  auto hidden = objc_new<UIKitTestController>();
  hidden->hidden = false;
  hidden->setNeedsStatusBarAppearanceUpdate();
  EXPECT_TRUE(application->isStatusBarHidden());
}

TEST_F(UIViewControllerTest, ControllersThatDoNotAnswerTheUpdateLeaveTheBarAlone) {
  UIDeviceSettings::current().answersStatusBarAppearanceUpdate = false;
  auto page = objc_new<UIKitTestController>();
  showInWindow(page);
  SEL update = sel_registerName("setNeedsStatusBarAppearanceUpdate");
  EXPECT_FALSE(page->respondsToSelector(update));
  EXPECT_FALSE(objc_msgSend<bool>(page, sel_registerName("respondsToSelector:"), update));
  page->hidden = true;
  page->setNeedsStatusBarAppearanceUpdate();
  EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden());
  EXPECT_EQ(page->record().statusBarAppearanceUpdates, 0);
  EXPECT_TRUE(page->respondsToSelector(sel_registerName("view")));
}

TEST_F(UIViewControllerTest, NavigationStackPushesAndPops) {
  auto root = objc_new<UIKitTestController>();
  auto second = objc_new<UIKitTestController>();
  auto third = objc_new<UIKitTestController>();
  showInWindow(root);
  EXPECT_EQ(navigation->topViewController(), root);
  EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);  // the root stays

  navigation->pushViewController_animated(second, true);
  navigation->pushViewController_animated(third, false);
  EXPECT_EQ(navigation->viewControllers(),
            (std::vector<Ref<UIViewController>>{root, second, third}));
  EXPECT_EQ(third->navigationController(), navigation);
  // Only the top controller's view is shown, under the bar.
  EXPECT_EQ(navigation->view()->subviews(),
            (std::vector<Ref<UIView>>{third->view(), navigation->navigationBar()}));

  // Refused: already in a stack, null, or the navigation controller itself.
  navigation->pushViewController_animated(second, false);
  navigation->pushViewController_animated(nullptr, false);
  navigation->pushViewController_animated(navigation, false);
  EXPECT_EQ(navigation->viewControllers().size(), 3u);

  EXPECT_EQ(navigation->popViewControllerAnimated(true), third);
  EXPECT_EQ(third->navigationController(), nullptr);
  EXPECT_EQ(third->view()->superview(), nullptr);
  EXPECT_EQ(navigation->view()->subviews(),
            (std::vector<Ref<UIView>>{second->view(), navigation->navigationBar()}));
  navigation->pushViewController_animated(third, false);
  EXPECT_EQ(navigation->popToRootViewControllerAnimated(false),
            (std::vector<Ref<UIViewController>>{second, third}));
  EXPECT_EQ(navigation->topViewController(), root);
  EXPECT_EQ(UIViewController::currentShowingViewController(), root);
}

TEST_F(UIViewControllerTest, PresentationCompletesAfterTheTransitionAndRefusesASecond) {
  auto page = objc_new<UIKitTestController>();
  showInWindow(page);
  auto sheet = objc_new<UIKitTestController>();
  auto other = objc_new<UIKitTestController>();
  int presented = 0;
  int refused = 0;
  int dismissed = 0;

  // A child presents for its container, as on the device.
  page->presentViewController_animated_completion(sheet, true, [&] { ++presented; });
  page->presentViewController_animated_completion(other, false, [&] { ++refused; });
  EXPECT_EQ(navigation->presentedViewController(), sheet);
  EXPECT_EQ(page->presentedViewController(), sheet);
  EXPECT_EQ(sheet->presentingViewController(), navigation);
  EXPECT_EQ(sheet->view()->window(), window);
  EXPECT_EQ(UIViewController::currentShowingViewController(), sheet);

  loop().runFor(0.3);
  EXPECT_EQ(presented, 0);
  loop().runFor(0.1);
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(other->presentingViewController(), nullptr);

  sheet->dismissViewControllerAnimated_completion(false, [&] { ++dismissed; });
  EXPECT_EQ(navigation->presentedViewController(), nullptr);
  EXPECT_EQ(sheet->view()->superview(), nullptr);
  EXPECT_EQ(dismissed, 0);  // on a later turn
  loop().runUntilIdle();
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(UIViewController::currentShowingViewController(), page);
}

TEST_F(UIViewControllerTest, PresentingBackIntoTheChainIsRefused) {
  auto first = objc_new<UIKitTestController>();
  auto second = objc_new<UIKitTestController>();
  first->presentViewController_animated_completion(second, false, nullptr);
  second->presentViewController_animated_completion(first, false, nullptr);
  second->presentViewController_animated_completion(second, false, nullptr);
  EXPECT_EQ(second->presentedViewController(), nullptr);
  EXPECT_EQ(first->presentingViewController(), nullptr);
  // Dismissing from the bottom tears the whole chain down.
  first->dismissViewControllerAnimated_completion(false, nullptr);
  EXPECT_EQ(second->presentingViewController(), nullptr);
}

TEST_F(UIViewControllerTest, AnimationCompletesOnTheLoopAfterItsDuration) {
  auto view = objc_new<UIView>();
  std::vector<bool> finished;
  UIView::animateWithDuration_animations_completion(
      0.25, [&] { view->setAlpha(0); }, [&](bool done) { finished.push_back(done); });
  EXPECT_EQ(view->alpha(), 0);  // the model takes the final value at once
  loop().runFor(0.2);
  EXPECT_TRUE(finished.empty());
  loop().runFor(0.05);
  EXPECT_EQ(finished, std::vector<bool>{true});

  UIView::animateWithDuration_animations_completion(-1, nullptr,
                                                    [&](bool done) { finished.push_back(done); });
  EXPECT_EQ(finished.size(), 1u);
  loop().runUntilIdle();
  EXPECT_EQ(finished.size(), 2u);
}

TEST_F(UIViewControllerTest, ViewTreeStaysATree) {
  auto parent = objc_new<UIView>();
  auto child = objc_new<UIView>();
  auto other = objc_new<UIView>();
  parent->addSubview(child);
  child->addSubview(parent);  // would make a cycle
  child->addSubview(child);
  EXPECT_EQ(parent->superview(), nullptr);
  EXPECT_TRUE(child->subviews().empty());

  other->addSubview(child);  // moves
  EXPECT_TRUE(parent->subviews().empty());
  EXPECT_EQ(child->superview(), other);

  child->setFrame(CGRectMake(10, 20, 100, 50));
  EXPECT_EQ(child->center(), CGPointMake(60, 45));
  EXPECT_EQ(child->bounds(), CGRectMake(0, 0, 100, 50));
  child->setCenter(CGPointMake(0, 0));
  EXPECT_EQ(child->frame(), CGRectMake(-50, -25, 100, 50));
  child->setTag(7);
  EXPECT_EQ(other->viewWithTag(7), child);
}

}  // namespace
