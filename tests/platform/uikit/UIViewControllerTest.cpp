/*
 * Exercises view controllers from lazy view loading through navigation stacks, presentation,
 * popovers and toolbars, along with the view tree and animations beneath them. Tests put
 * controllers in a key window through one of two helpers, then check three things together: the
 * links between controllers, the views' places in the window, and when completions run. Links and
 * views change at once, while completions wait for the loop, so tests step the loop by hand.
 * Device settings such as idiom and screen size are shared state and must be set before the window
 * is built from the screen's bounds.
 */
#include <gtest/gtest.h>

#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulator.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/platform/uikit/UIKitTestClasses.h"

// A popover's delegate: how to adapt on a phone, whether a tap outside may dismiss, and a log.
class PopoverTestDelegate : public NSObject {
  OBJC_CLASS(PopoverTestDelegate, NSObject);

  long adaptivePresentationStyleForPresentationController(Ref<UIPopoverPresentationController>) {
    return adaptTo;
  }
  bool popoverPresentationControllerShouldDismissPopover(Ref<UIPopoverPresentationController>) {
    log.push_back("shouldDismiss");
    return allowDismiss;
  }
  void popoverPresentationControllerDidDismissPopover(Ref<UIPopoverPresentationController>) {
    log.push_back("didDismissPopover");
  }
  void presentationControllerDidDismiss(Ref<UIPopoverPresentationController>) {
    log.push_back("didDismiss");
  }

  // These two fields are the answers the delegate gives. Tests change them between presentations
  // or taps to steer the outcome.
  long adaptTo = UIModalPresentationFullScreen;
  bool allowDismiss = true;
  // Keeps the calls in the order they arrived. The question about adapting is not logged, so an
  // empty log means nothing was asked or told about dismissal.
  std::vector<std::string> log;
};

OBJC_IMPLEMENT(PopoverTestDelegate) {
  using D = PopoverTestDelegate;
  // Registers each method under its selector, with the trailing colon standing for its one
  // argument. A selector string that differs from the delegate protocol's name would leave that
  // method out of reach of a lookup by selector.
  builder
      .method<&D::adaptivePresentationStyleForPresentationController>(
          "adaptivePresentationStyleForPresentationController:")
      .method<&D::popoverPresentationControllerShouldDismissPopover>(
          "popoverPresentationControllerShouldDismissPopover:")
      .method<&D::popoverPresentationControllerDidDismissPopover>(
          "popoverPresentationControllerDidDismissPopover:")
      .method<&D::presentationControllerDidDismiss>("presentationControllerDidDismiss:");
}

namespace {

class UIViewControllerTest : public UIKitFixture {
 protected:
  // A key window whose root is a navigation controller holding `page`, as the shell builds.
  void showInWindow(const Ref<UIViewController>& page) {
    // The page is wrapped, not made the root itself, so a request made on it may be taken up by
    // the navigation controller around it.
    navigation = objc_new<UINavigationController>()->initWithRootViewController(page);
    window = objc_new<UIWindow>();
    // Takes the screen's size at this moment. A change to the device settings after this call does
    // not reach the window through here.
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }

  // A key window whose root holds a child controller with a view of `childFrame`.
  Ref<UIViewController> showWithChild(CGRect childFrame) {
    auto root = objc_new<UIKitTestController>();
    auto child = objc_new<UIKitTestController>();
    // The child is linked as a controller as well as having its view added below. Both links are
    // needed: one leads from the child to its container, the other puts its view in the window.
    root->addChildViewController(child);
    child->view()->setFrame(childFrame);
    root->view()->addSubview(child->view());
    window = objc_new<UIWindow>();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // The child is returned because tests present from it; the root stays reachable through the
    // window.
    return child;
  }

  Ref<UINavigationController> navigation;
  Ref<UIWindow> window;
};

TEST_F(UIViewControllerTest, ViewLoadsOnceOnFirstUse) {
  auto controller = objc_new<UIKitTestController>();
  // Asking whether the view is loaded must not load it. The first call to view() does that, and
  // the second returns the same object without running loadView or viewDidLoad again.
  EXPECT_FALSE(controller->isViewLoaded());
  Ref<UIView> view = controller->view();
  EXPECT_EQ(controller->view(), view);
  EXPECT_EQ(controller->loadViewCalls, 1);
  EXPECT_EQ(controller->viewDidLoadCalls, 1);
  // With no frame given, a controller's view starts at the size of the whole screen.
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
  // The request goes to the page inside the navigation controller, and the page's own hidden and
  // style values reach the application.
  page->setNeedsStatusBarAppearanceUpdate();
  EXPECT_TRUE(application->isStatusBarHidden());
  EXPECT_EQ(application->statusBarStyle(), UIStatusBarStyleLightContent);
  EXPECT_EQ(application->lastStatusBarAnimation(), UIStatusBarAnimationFade);
  EXPECT_EQ(page->record().statusBarAppearanceUpdates, 1);

  // A controller that is not showing does not decide.
  auto hidden = objc_new<UIKitTestController>();
  // This controller would show the bar if it were asked. The bar stays hidden because the
  // controller is in no window, so its request changes nothing.
  hidden->hidden = false;
  hidden->setNeedsStatusBarAppearanceUpdate();
  EXPECT_TRUE(application->isStatusBarHidden());
}

TEST_F(UIViewControllerTest, ControllersThatDoNotAnswerTheUpdateLeaveTheBarAlone) {
  // Imitates a device whose controllers lack this method. The setting comes before the controller
  // is made and shown.
  UIDeviceSettings::current().answersStatusBarAppearanceUpdate = false;
  auto page = objc_new<UIKitTestController>();
  showInWindow(page);
  SEL update = sel_registerName("setNeedsStatusBarAppearanceUpdate");
  EXPECT_FALSE(page->respondsToSelector(update));
  // The direct call and the message send must agree, since callers may probe for the method either
  // way.
  EXPECT_FALSE(objc_msgSend<bool>(page, sel_registerName("respondsToSelector:"), update));
  page->hidden = true;
  // Calling the method directly gets past the missing selector, yet it still has no effect: the
  // bar stays visible and no update is recorded.
  page->setNeedsStatusBarAppearanceUpdate();
  EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden());
  EXPECT_EQ(page->record().statusBarAppearanceUpdates, 0);
  // The setting takes away that one selector and leaves others, such as view, in place.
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
  // Two pushes, one animated and one not, both change the stack at once; the loop is not run
  // before the stack is read.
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

  // A pop returns the controller it removed and clears that controller's link to the stack. This
  // is what allows the same controller to be pushed again below.
  EXPECT_EQ(navigation->popViewControllerAnimated(true), third);
  EXPECT_EQ(third->navigationController(), nullptr);
  EXPECT_EQ(third->view()->superview(), nullptr);
  EXPECT_EQ(navigation->view()->subviews(),
            (std::vector<Ref<UIView>>{second->view(), navigation->navigationBar()}));
  navigation->pushViewController_animated(third, false);
  // The removed controllers come back in stack order, lowest first, and the root is not among
  // them.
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
  // The second request comes while the sheet is already up. It is dropped whole: no links are made
  // and its completion does not run, so a caller cannot count on the completion to learn of a
  // refusal.
  page->presentViewController_animated_completion(other, false, [&] { ++refused; });
  EXPECT_EQ(navigation->presentedViewController(), sheet);
  // The child reports its container's presentation as its own, though the sheet names the
  // navigation controller as its presenter.
  EXPECT_EQ(page->presentedViewController(), sheet);
  EXPECT_EQ(sheet->presentingViewController(), navigation);
  EXPECT_EQ(sheet->view()->window(), window);
  // The sheet counts as showing from the moment of the call, well before its animated transition
  // ends.
  EXPECT_EQ(UIViewController::currentShowingViewController(), sheet);

  loop().runFor(0.3);
  // The transition takes between 0.3 and 0.4 seconds: the completion has not run at the first mark
  // and has run by the second.
  EXPECT_EQ(presented, 0);
  loop().runFor(0.1);
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(other->presentingViewController(), nullptr);

  // Sent to the sheet, which presents nothing itself, the dismissal takes down the sheet. Even
  // without animation its completion waits for the loop, so it cannot run inside the caller's own
  // code.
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
  // The second is already presented by the first, so presenting the first from it would close a
  // loop of presenters. Presenting itself would be the shortest such loop. Both are refused
  // without changing a link.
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
  // The clock now stands at 0.2 + 0.05 = 0.25 seconds, exactly the duration, and that is enough
  // for the completion to run.
  loop().runFor(0.05);
  EXPECT_EQ(finished, std::vector<bool>{true});

  // A negative duration and null animations are accepted. The completion is still put off to the
  // loop, not called on the spot.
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

  // Adding a view that already has a superview takes it out of the old one first, so it is never
  // listed under two parents.
  other->addSubview(child);  // moves
  EXPECT_TRUE(parent->subviews().empty());
  EXPECT_EQ(child->superview(), other);

  child->setFrame(CGRectMake(10, 20, 100, 50));
  // The centre is the origin plus half the size: 10 + 50 = 60 and 20 + 25 = 45. The bounds keep
  // the size but start at zero, in the view's own coordinates.
  EXPECT_EQ(child->center(), CGPointMake(60, 45));
  EXPECT_EQ(child->bounds(), CGRectMake(0, 0, 100, 50));
  child->setCenter(CGPointMake(0, 0));
  // Setting the centre moves the view and keeps its size, so the origin lands half a size up and
  // left of zero.
  EXPECT_EQ(child->frame(), CGRectMake(-50, -25, 100, 50));
  child->setTag(7);
  EXPECT_EQ(other->viewWithTag(7), child);
}

TEST_F(UIViewControllerTest, PresentationStylesPlaceTheViewAndKeepOrCoverThePresenter) {
  // One row for each style and device. The frame is in window coordinates, where the context rows
  // repeat the child's own area and the others depend on the screen.
  struct Case {
    UIModalPresentationStyle style;
    UIUserInterfaceIdiom idiom;
    CGRect frame;
    bool presenterStays;  // the covered view: the root's, or the context's for current context
  } cases[] = {
      {UIModalPresentationAutomatic, UIUserInterfaceIdiomPhone, CGRectMake(0, 0, 390, 844), false},
      {UIModalPresentationFullScreen, UIUserInterfaceIdiomPhone, CGRectMake(0, 0, 390, 844), false},
      {UIModalPresentationOverFullScreen, UIUserInterfaceIdiomPhone, CGRectMake(0, 0, 390, 844),
       true},
      {UIModalPresentationCustom, UIUserInterfaceIdiomPhone, CGRectMake(0, 0, 390, 844), true},
      // A card from 10 points below the status bar (the safe area's top, 47).
      {UIModalPresentationPageSheet, UIUserInterfaceIdiomPhone, CGRectMake(0, 57, 390, 787), true},
      {UIModalPresentationFormSheet, UIUserInterfaceIdiomPhone, CGRectMake(0, 57, 390, 787), true},
      {UIModalPresentationCurrentContext, UIUserInterfaceIdiomPhone, CGRectMake(0, 100, 390, 300),
       false},
      {UIModalPresentationOverCurrentContext, UIUserInterfaceIdiomPhone,
       CGRectMake(0, 100, 390, 300), true},
      // A tablet of 1024 by 1366: a centred page of 704 and a centred form of 540 by 620.
      {UIModalPresentationPageSheet, UIUserInterfaceIdiomPad, CGRectMake(160, 57, 704, 1309), true},
      {UIModalPresentationFormSheet, UIUserInterfaceIdiomPad, CGRectMake(242, 373, 540, 620), true},
  };
  for (const Case& c : cases) {
    // Settings come before showWithChild(), which sizes the new window from them.
    UIDeviceSettings::current().idiom = c.idiom;
    UIDeviceSettings::current().screenSize =
        c.idiom == UIUserInterfaceIdiomPad ? CGSizeMake(1024, 1366) : CGSizeMake(390, 844);
    Ref<UIViewController> child = showWithChild(CGRectMake(0, 100, 390, 300));
    // Makes the child the context for the two current-context styles. Without it they would have
    // no reason to stop at the child's frame. The remaining styles cover the root even with this
    // set.
    child->setDefinesPresentationContext(true);
    const Ref<UIView> rootView = window->rootViewController()->view();
    const bool inContext = c.style == UIModalPresentationCurrentContext ||
                           c.style == UIModalPresentationOverCurrentContext;
    const Ref<UIView> covered = inContext ? child->view() : rootView;
    // Noted before presenting, because a covering style takes the view out of its superview. The
    // dismissal must put it back under this same parent.
    const Ref<UIView> coveredParent = covered->superview();
    auto shown = objc_new<UIKitTestController>();
    shown->setModalPresentationStyle(c.style);

    child->presentViewController_animated_completion(shown, false, nullptr);
    EXPECT_EQ(shown->view()->frame(), c.frame) << c.style;
    EXPECT_EQ(shown->view()->superview(), window) << c.style;
    EXPECT_EQ(covered->superview() != nullptr, c.presenterStays) << c.style;
    // Automatic is resolved to a concrete style when presented; the others are used as they were
    // set.
    EXPECT_EQ(shown->presentationStyleInUse(),
              c.style == UIModalPresentationAutomatic ? UIModalPresentationFullScreen : c.style);

    // Dismissed: the covered view is back where it was, under nothing.
    shown->dismissViewControllerAnimated_completion(false, nullptr);
    EXPECT_EQ(covered->superview(), coveredParent) << c.style;
    EXPECT_EQ(shown->view()->superview(), nullptr);
    EXPECT_EQ(window->subviews(), std::vector<Ref<UIView>>{rootView}) << c.style;
  }

  // Styles the device does not have are refused.
  auto shown = objc_new<UIKitTestController>();
  shown->setModalPresentationStyle(42);
  shown->setModalPresentationStyle(UIModalPresentationNone);
  // Both values are ignored, neither stored nor turned into something else, so the controller
  // still has the style it started with.
  EXPECT_EQ(shown->modalPresentationStyle(), UIModalPresentationAutomatic);
}

TEST_F(UIViewControllerTest, FullScreenChainsPutEachCoveredViewBack) {
  Ref<UIViewController> child = showWithChild(CGRectMake(0, 0, 390, 844));
  const Ref<UIView> rootView = window->rootViewController()->view();
  auto first = objc_new<UIKitTestController>();
  auto second = objc_new<UIKitTestController>();
  first->setModalPresentationStyle(UIModalPresentationFullScreen);
  second->setModalPresentationStyle(UIModalPresentationFullScreen);
  child->presentViewController_animated_completion(first, false, nullptr);
  first->presentViewController_animated_completion(second, false, nullptr);
  // Each full-screen presentation removes the view it covers: the first took out the root's view,
  // then the second took out the first's. One view remains in the window.
  EXPECT_EQ(window->subviews(), std::vector<Ref<UIView>>{second->view()});

  // Dismissing from the bottom takes the whole chain down.
  window->rootViewController()->dismissViewControllerAnimated_completion(false, nullptr);
  // Only the root's view returns. The first's view, covered by the second, must not be left in the
  // window when the chain goes down in one step.
  EXPECT_EQ(window->subviews(), std::vector<Ref<UIView>>{rootView});
  EXPECT_EQ(first->view()->superview(), nullptr);
}

TEST_F(UIViewControllerTest, PopoverSitsBesideItsSourceAndATapOutsideDismissesIt) {
  UIDeviceSettings::current().idiom = UIUserInterfaceIdiomPad;
  UIDeviceSettings::current().screenSize = CGSizeMake(1024, 1366);
  Ref<UIViewController> child = showWithChild(CGRectMake(0, 0, 1024, 1366));
  // The source spans x 100 to 180 and y 100 to 140. The expected popover frames below are worked
  // out from these edges.
  auto button = objc_new<UIView>()->initWithFrame(CGRectMake(100, 100, 80, 40));
  child->view()->addSubview(button);
  auto delegate = objc_new<PopoverTestDelegate>();
  const auto present = [&](UIPopoverArrowDirection directions) {
    auto menu = objc_new<UIKitTestController>();
    // Must come before popoverPresentationController() is asked for, as a controller with another
    // style has none and the calls below would go through null.
    menu->setModalPresentationStyle(UIModalPresentationPopover);
    menu->setPreferredContentSize({200, 300});
    Ref<UIPopoverPresentationController> popover = menu->popoverPresentationController();
    popover->setSourceView(button);
    popover->setPermittedArrowDirections(directions);
    popover->setDelegate(delegate);
    child->presentViewController_animated_completion(menu, false, nullptr);
    return menu;
  };

  // Below the source (the arrow points up), centred on it; then, with only room above it for
  // part of it, above and shortened.
  Ref<UIViewController> menu = present(UIPopoverArrowDirectionAny);
  // The source's centre is at x 140, and half of the width of 200 to its left is 40. The top is
  // 153, 13 points below the source's bottom edge at 140.
  EXPECT_EQ(menu->view()->frame(), CGRectMake(40, 153, 200, 300));
  EXPECT_EQ(menu->popoverPresentationController()->arrowDirection(), UIPopoverArrowDirectionUp);
  EXPECT_EQ(button->window(), window);  // the presenter stays
  menu->dismissViewControllerAnimated_completion(false, nullptr);
  menu = present(UIPopoverArrowDirectionDown);
  // An arrow pointing down puts the popover above the source. Its bottom is 13 points above y 100,
  // at 87, and its top stops at a margin of 10, so the preferred height of 300 shrinks to 77.
  EXPECT_EQ(menu->view()->frame(), CGRectMake(40, 10, 200, 77));
  EXPECT_EQ(menu->popoverPresentationController()->arrowDirection(), UIPopoverArrowDirectionDown);
  menu->dismissViewControllerAnimated_completion(false, nullptr);
  loop().runUntilIdle();
  EXPECT_EQ(delegate->log, std::vector<std::string>{});  // code dismissals tell nothing

  // A tap inside does nothing; a tap outside asks, and may be refused.
  menu = present(UIPopoverArrowDirectionAny);
  // The point (100, 200) lies inside the popover's frame, which spans x 40 to 240 and y 153 to
  // 453. The delegate is not even asked.
  EXPECT_TRUE(UITouchSimulator::tap({100, 200}));
  EXPECT_EQ(delegate->log, std::vector<std::string>{});
  delegate->allowDismiss = false;
  // The tap is handled even when the delegate refuses the dismissal, and the menu stays presented.
  EXPECT_TRUE(UITouchSimulator::tap({900, 900}));
  EXPECT_EQ(child->presentedViewController(), menu);
  delegate->allowDismiss = true;
  EXPECT_TRUE(UITouchSimulator::tap({900, 900}));
  // The controllers' link and the menu's view are gone straight after the tap, before the loop
  // runs. The delegate hears of it later.
  EXPECT_EQ(child->presentedViewController(), nullptr);
  EXPECT_EQ(menu->view()->superview(), nullptr);
  loop().runFor(0.5);  // told once the animated dismissal is over
  // The first shouldDismiss is from the refused tap and the second from the allowed one. The two
  // closing messages follow in this order.
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"shouldDismiss", "shouldDismiss",
                                                     "didDismissPopover", "didDismiss"}));
  // The popover leaves no view of its own behind in the window that could go on catching touches.
  EXPECT_EQ(window->subviews(), std::vector<Ref<UIView>>{window->rootViewController()->view()});
}

TEST_F(UIViewControllerTest, APhonesPopoverBecomesFullScreenUnlessTheDelegateKeepsIt) {
  Ref<UIViewController> child = showWithChild(CGRectMake(0, 0, 390, 844));
  auto delegate = objc_new<PopoverTestDelegate>();
  // The same child presents twice, which works because each round ends with a dismissal; a
  // presentation still in place would make the next one refused.
  for (const long adaptTo : {UIModalPresentationFullScreen, UIModalPresentationNone}) {
    delegate->adaptTo = adaptTo;
    auto menu = objc_new<UIKitTestController>();
    menu->setModalPresentationStyle(UIModalPresentationPopover);
    menu->popoverPresentationController()->setSourceView(child->view());
    menu->popoverPresentationController()->setSourceRect(CGRectMake(20, 20, 10, 10));
    menu->popoverPresentationController()->setDelegate(delegate);
    child->presentViewController_animated_completion(menu, false, nullptr);
    const bool kept = adaptTo == UIModalPresentationNone;
    EXPECT_EQ(menu->presentationStyleInUse(),
              kept ? UIModalPresentationPopover : UIModalPresentationFullScreen);
    // The default content size, kept inside the margins.
    EXPECT_EQ(menu->view()->frame(),
              kept ? CGRectMake(10, 43, 320, 480) : CGRectMake(0, 0, 390, 844));
    menu->dismissViewControllerAnimated_completion(false, nullptr);
  }
  auto plain = objc_new<UIKitTestController>();
  EXPECT_EQ(plain->popoverPresentationController(), nullptr);  // not a popover
}

TEST_F(UIViewControllerTest, NavigationToolbarShowsTheTopControllersItems) {
  auto page = objc_new<UIKitTestController>();
  showInWindow(page);
  // Wraps one titled button in an array, so a title is enough to tell whose items the toolbar
  // shows.
  const auto items = [](const std::string& title) {
    return NSArray::arrayWithObjects(
        {objc_new<UIBarButtonItem>()->initWithTitle_style_target_action(
            title, UIBarButtonItemStylePlain, nullptr, nullptr)});
  };
  // Reads the toolbar afresh at each call. The cast is unchecked, so the toolbar may hold nothing
  // but bar button items here.
  const auto titles = [this] {
    std::vector<std::string> texts;
    const Ref<NSArray> items = navigation->toolbar()->items();
    for (const Ref<NSObject>& each : items->objects()) {
      texts.push_back(std::static_pointer_cast<UIBarButtonItem>(each)->title());
    }
    return texts;
  };
  // Items set while the toolbar is hidden are kept and appear once it is shown; setting them does
  // not bring it up.
  page->setToolbarItems(items("Edit"));
  EXPECT_TRUE(navigation->isToolbarHidden());
  EXPECT_EQ(navigation->toolbar()->superview(), nullptr);  // hidden until asked for

  navigation->setToolbarHidden(false);
  EXPECT_EQ(navigation->toolbar()->superview(), navigation->view());
  // Above the safe area's bottom (34).
  EXPECT_EQ(navigation->toolbar()->frame(), CGRectMake(0, 766, 390, 44));
  EXPECT_EQ(titles(), std::vector<std::string>{"Edit"});

  auto second = objc_new<UIKitTestController>();
  second->setToolbarItems(items("Share"));
  navigation->pushViewController_animated(second, false);
  EXPECT_EQ(titles(), std::vector<std::string>{"Share"});
  // New items on the top controller reach the visible toolbar at once, with no further push or
  // update call.
  second->setToolbarItems(items("Done"));
  EXPECT_EQ(titles(), std::vector<std::string>{"Done"});
  // The lower controller keeps its new items to itself until the pop makes it the top one, and
  // then the toolbar takes them up.
  page->setToolbarItems(items("Not on top"));
  EXPECT_EQ(titles(), std::vector<std::string>{"Done"});
  navigation->popViewControllerAnimated(false);
  EXPECT_EQ(titles(), std::vector<std::string>{"Not on top"});
  // The pop changes the page's view beneath, and the toolbar has to remain the frontmost subview.
  EXPECT_EQ(navigation->view()->subviews().back(), navigation->toolbar());

  navigation->setToolbarHidden_animated(true, true);
  // Although animated, hiding takes the toolbar out of the view tree immediately; the loop has not
  // run in between.
  EXPECT_EQ(navigation->toolbar()->superview(), nullptr);
}

}  // namespace
