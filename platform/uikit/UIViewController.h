#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/UIView.h"

class UINavigationController;
class UINavigationItem;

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
  Ref<UIViewController> presentationHost();
  bool isInPresentingChainOf(const UIViewController& controller) const;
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
  UIViewControllerRecord record_;
};
