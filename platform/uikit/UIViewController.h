#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSArray.h"
#include "platform/uikit/UIModalPresentation.h"
#include "platform/uikit/UIView.h"

class UINavigationController;
class UINavigationItem;
class UIPopoverPresentationController;

// What a view controller was asked to do by the system or by its own code, for tests.
struct UIViewControllerRecord {
  int statusBarAppearanceUpdates = 0;
  int homeIndicatorUpdates = 0;
  int memoryWarnings = 0;
  std::vector<std::pair<UIInterfaceOrientation, double>> rotations;
};

// A view controller with its view loaded on first use, containment, modal presentation and
// the appearance preferences the application consults.
//
// The hooks a subclass overrides (loadView, viewDidLoad, the preferences, rotation and memory
// warnings) are always called through the object runtime, so an override registered at run
// time is honoured as well as a C++ one. Their encodings: preferences "B@:" (BOOL), "q@:"
// (style, animation) and "Q@:" (orientation mask); rotation "v@:qd"; the others "v@:".
class UIViewController : public UIResponder {
  OBJC_CLASS(UIViewController, UIResponder);

  // Loads the view first when needed: loadView, then viewDidLoad, once.
  Ref<UIView> view();
  void setView(Ref<UIView> view);
  // The view's superview, else the parent controller.
  Ref<UIResponder> nextResponder() const override;
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded() { view(); }
  // Makes a plain view the size of the screen.
  virtual void loadView();
  virtual void viewDidLoad() {}

  // Presentation goes through the top of the containment tree, as on the device: a child
  // presents and answers for the container it sits in. A controller that already presents
  // one, or a controller that is already shown somewhere, is refused: nothing happens and the
  // completion does not run. Completions run on the main run loop, after the transition.
  void presentViewController_animated_completion(const Ref<UIViewController>& controller,
                                                 bool animated, std::function<void()> completion);
  // Dismisses what this controller presents (and everything above it), or, when it presents
  // nothing, this controller from its presenter.
  void dismissViewControllerAnimated_completion(bool animated, std::function<void()> completion);
  Ref<UIViewController> presentedViewController() const;
  Ref<UIViewController> presentingViewController() const;

  // How this controller is shown when presented (see UIModalPresentation for the frames).
  // Automatic is full screen here. Unknown styles are refused.
  UIModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
  void setModalPresentationStyle(UIModalPresentationStyle style);
  // The style in use while presented (a phone's popover adapts); the set style otherwise.
  UIModalPresentationStyle presentationStyleInUse() const;
  // Made on first use while the style is the popover; nil for every other style.
  Ref<UIPopoverPresentationController> popoverPresentationController();
  // A current-context presentation from this controller or a child of it covers this view.
  bool definesPresentationContext() const { return definesContext_; }
  void setDefinesPresentationContext(bool defines) { definesContext_ = defines; }
  // The popover's size; zero sides take the default.
  CGSize preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(CGSize size);

  // What a navigation controller's toolbar shows while this controller is on top: bar button
  // items (anything else is skipped by the toolbar).
  Ref<NSArray> toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(Ref<NSArray> items);
  void setToolbarItems_animated(Ref<NSArray> items, bool animated);

  Ref<UIViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<Ref<UIViewController>>& childViewControllers() const { return children_; }
  // Refused for null, for itself, and for a controller that already has a parent or is
  // presented.
  void addChildViewController(const Ref<UIViewController>& child);
  void removeFromParentViewController();
  // The title also titles the navigation item.
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  // Made on first use, titled by the controller's title.
  Ref<UINavigationItem> navigationItem();

  // The nearest navigation controller among the ancestors.
  Ref<UINavigationController> navigationController() const;

  // Kept for code that turns it off; the stand-in has no scroll views to adjust yet.
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsScrollViewInsets_ = adjusts; }

  virtual bool prefersStatusBarHidden() const { return false; }
  virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyleDefault; }
  virtual UIStatusBarAnimation preferredStatusBarUpdateAnimation() const {
    return UIStatusBarAnimationFade;
  }
  virtual bool prefersHomeIndicatorAutoHidden() const { return false; }
  virtual bool shouldAutorotate() const { return true; }
  // All but upside down on a phone, all on a tablet.
  virtual UIInterfaceOrientationMask supportedInterfaceOrientations() const;

  // The application applies the preferences of the controller now showing. Does nothing when
  // the device's controllers do not answer this message (see UIDeviceSettings).
  void setNeedsStatusBarAppearanceUpdate();
  void setNeedsUpdateOfHomeIndicatorAutoHidden();
  virtual void willAnimateRotationToInterfaceOrientation_duration(
      UIInterfaceOrientation orientation, double duration);
  virtual void didReceiveMemoryWarning();

  // Hides NSObject's probe so that setNeedsStatusBarAppearanceUpdate is answered as the
  // device setting says; registered as "respondsToSelector:" too.
  bool respondsToSelector(SEL sel) const;

  const UIViewControllerRecord& record() const { return record_; }

  // The controller the user sees: the key window's root, then whatever is presented, then the
  // top of a navigation stack, repeatedly. Null without a key window or root.
  static Ref<UIViewController> currentShowingViewController();
  // Sends the hook to a controller through the runtime (see above).
  static void sendDidReceiveMemoryWarning(const Ref<UIViewController>& controller);
  static void sendWillAnimateRotation(const Ref<UIViewController>& controller,
                                      UIInterfaceOrientation orientation, double duration);

 protected:
  friend class UINavigationController;
  // Whether the child may join: not null, parentless, not presented, not an ancestor.
  bool canAdopt(const Ref<UIViewController>& child) const;
  // Containment without the checks, for containers that did them.
  void adoptChild(const Ref<UIViewController>& child, std::size_t index);
  void dropChild(const Ref<UIViewController>& child);

 private:
  // The presenter's view this controller's presentation took out of the window, and where it was.
  struct Covered {
    Ref<UIView> view;
    WeakRef<UIView> superview;
    long index = 0;
  };

  Ref<UIViewController> presentationHost();
  Ref<UIViewController> contextController();
  bool isInPresentingChainOf(const UIViewController& controller) const;
  void showPresented(const Ref<UIViewController>& controller, const Ref<UIWindow>& window);
  void takeDown();
  void dismissPresented(bool animated, std::function<void()> completion);
  static void finishTransition(bool animated, std::function<void()> completion);

  Ref<UIView> view_;
  std::string title_;
  Ref<UINavigationItem> navigationItem_;
  bool loadingView_ = false;
  bool adjustsScrollViewInsets_ = true;
  WeakRef<UIViewController> parent_;
  std::vector<Ref<UIViewController>> children_;
  Ref<UIViewController> presented_;
  WeakRef<UIViewController> presenting_;
  UIModalPresentationStyle modalStyle_ = UIModalPresentationAutomatic;
  UIModalPresentationStyle styleInUse_ = UIModalPresentationAutomatic;
  Ref<UIPopoverPresentationController> popover_;
  bool definesContext_ = false;
  CGSize preferredContentSize_{};
  Ref<NSArray> toolbarItems_;
  Covered covered_;
  UIViewControllerRecord record_;
};
