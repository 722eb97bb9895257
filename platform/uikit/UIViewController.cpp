/*
 * Loads a controller's view on demand, keeps its containment tree and presentation chain, and
 * places presented views in the window or takes them out again. Parents own children through
 * children_ and presenters own what they present through presented_, while the links back
 * (parent_, presenting_) are weak, so no ownership cycle forms. Presentation links are set on the
 * top controller of a containment tree, so presenting and dismissing first resolve that host.
 * Presenting sets the links, loads and places the view, then refreshes the status bar and queues
 * the completion. Dismissing cuts the links before it takes the views down.
 */
#include "platform/uikit/UIViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSBlock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {

// Seconds of the run loop clock an animated presentation or dismissal takes.
constexpr double kTransitionDuration = 0.35;

// Registering the same name again yields the same SEL, which is why respondsToSelector can compare
// selectors with ==.
SEL selector(const char* name) {
  return sel_registerName(name);
}

// Bridges the runtime's block argument to the std::function the C++ method takes. The lambda
// captures the Ref by value, so the block lives until the main queue runs it.
void presentWithBlock(UIViewController* self, Ref<UIViewController> controller, bool animated,
                      Ref<NSBlock> completion) {
  self->presentViewController_animated_completion(
      controller, animated, [completion] { objc_callBlock<void>(completion); });
}

void dismissWithBlock(UIViewController* self, bool animated, Ref<NSBlock> completion) {
  self->dismissViewControllerAnimated_completion(
      animated, [completion] { objc_callBlock<void>(completion); });
}

}  // namespace

// The hooks must be listed here because view() and the static senders reach them by message, not
// by a C++ call. The two methods that take a completion go through the wrappers above, since a
// runtime caller passes a block. A selector has one colon for each argument, so
// "setToolbarItems:animated:" takes two.
OBJC_IMPLEMENT(UIViewController) {
  builder.method<&UIViewController::view>("view")
      .method<&UIViewController::title>("title")
      .method<&UIViewController::setTitle>("setTitle:")
      .method<&UIViewController::navigationItem>("navigationItem")
      .method<&UIViewController::setView>("setView:")
      .method<&UIViewController::isViewLoaded>("isViewLoaded")
      .method<&UIViewController::loadViewIfNeeded>("loadViewIfNeeded")
      .method<&UIViewController::loadView>("loadView")
      .method<&UIViewController::viewDidLoad>("viewDidLoad")
      .function<&presentWithBlock>("presentViewController:animated:completion:")
      .function<&dismissWithBlock>("dismissViewControllerAnimated:completion:")
      .method<&UIViewController::presentedViewController>("presentedViewController")
      .method<&UIViewController::presentingViewController>("presentingViewController")
      .method<&UIViewController::modalPresentationStyle>("modalPresentationStyle")
      .method<&UIViewController::setModalPresentationStyle>("setModalPresentationStyle:")
      .method<&UIViewController::popoverPresentationController>("popoverPresentationController")
      .method<&UIViewController::definesPresentationContext>("definesPresentationContext")
      .method<&UIViewController::setDefinesPresentationContext>("setDefinesPresentationContext:")
      .method<&UIViewController::preferredContentSize>("preferredContentSize")
      .method<&UIViewController::setPreferredContentSize>("setPreferredContentSize:")
      .method<&UIViewController::toolbarItems>("toolbarItems")
      .method<&UIViewController::setToolbarItems>("setToolbarItems:")
      .method<&UIViewController::setToolbarItems_animated>("setToolbarItems:animated:")
      .method<&UIViewController::parentViewController>("parentViewController")
      .method<&UIViewController::addChildViewController>("addChildViewController:")
      .method<&UIViewController::removeFromParentViewController>("removeFromParentViewController")
      .method<&UIViewController::navigationController>("navigationController")
      .method<&UIViewController::automaticallyAdjustsScrollViewInsets>(
          "automaticallyAdjustsScrollViewInsets")
      .method<&UIViewController::setAutomaticallyAdjustsScrollViewInsets>(
          "setAutomaticallyAdjustsScrollViewInsets:")
      .method<&UIViewController::prefersStatusBarHidden>("prefersStatusBarHidden")
      .method<&UIViewController::preferredStatusBarStyle>("preferredStatusBarStyle")
      .method<&UIViewController::preferredStatusBarUpdateAnimation>(
          "preferredStatusBarUpdateAnimation")
      .method<&UIViewController::prefersHomeIndicatorAutoHidden>("prefersHomeIndicatorAutoHidden")
      .method<&UIViewController::shouldAutorotate>("shouldAutorotate")
      .method<&UIViewController::supportedInterfaceOrientations>("supportedInterfaceOrientations")
      .method<&UIViewController::setNeedsStatusBarAppearanceUpdate>(
          "setNeedsStatusBarAppearanceUpdate")
      .method<&UIViewController::setNeedsUpdateOfHomeIndicatorAutoHidden>(
          "setNeedsUpdateOfHomeIndicatorAutoHidden")
      .method<&UIViewController::willAnimateRotationToInterfaceOrientation_duration>(
          "willAnimateRotationToInterfaceOrientation:duration:")
      .method<&UIViewController::didReceiveMemoryWarning>("didReceiveMemoryWarning")
      .method<&UIViewController::respondsToSelector>("respondsToSelector:");
}

Ref<UIView> UIViewController::view() {
  if (view_ != nullptr) return view_;
  // A loadView that asks for the view would recurse forever on the device; here it sees null.
  if (loadingView_) return nullptr;
  // Set only around the loadView message. By the time viewDidLoad runs view_ is filled, so a hook
  // that calls view() there gets the view at once.
  loadingView_ = true;
  objc_msgSend<void>(this, selector("loadView"));
  loadingView_ = false;
  // An override may return without setting a view. The qualified call bypasses overrides and makes
  // the plain view, so view_ is not null in the lines below.
  if (view_ == nullptr) UIViewController::loadView();
  // Linked before viewDidLoad is sent, so that hook already works with a view that knows its
  // controller.
  view_->setViewController(std::static_pointer_cast<UIViewController>(shared_from_this()));
  objc_msgSend<void>(this, selector("viewDidLoad"));
  return view_;
}

void UIViewController::loadView() {
  view_ = objc_new<UIView>();
  view_->setFrame(UIScreen::mainScreen()->bounds());
}

void UIViewController::setTitle(const std::string& title) {
  // Stored before navigationItem() is called: an item made there copies title_, and one that
  // already exists is updated by the setTitle that follows.
  title_ = title;
  navigationItem()->setTitle(title);
  if (Ref<UINavigationController> navigation = navigationController()) navigation->refreshBar();
}

Ref<UINavigationItem> UIViewController::navigationItem() {
  if (navigationItem_ == nullptr) {
    navigationItem_ = objc_new<UINavigationItem>();
    navigationItem_->setTitle(title_);
  }
  return navigationItem_;
}

void UIViewController::setView(Ref<UIView> view) {
  // Setting null makes isViewLoaded false again, so the next view() runs loadView and viewDidLoad
  // once more.
  view_ = std::move(view);
  if (view_)
    view_->setViewController(std::static_pointer_cast<UIViewController>(shared_from_this()));
}

Ref<UIResponder> UIViewController::nextResponder() const {
  // Reads view_ directly instead of calling view(), so walking the responder chain does not load a
  // view.
  if (view_ && view_->superview()) return view_->superview();
  return parentViewController();
}

// Climbs parent links to the controller without a parent, which is the controller itself when it
// stands alone. The loop ends because canAdopt refuses a child that is already an ancestor.
Ref<UIViewController> UIViewController::presentationHost() {
  auto host = std::static_pointer_cast<UIViewController>(shared_from_this());
  while (Ref<UIViewController> parent = host->parentViewController()) host = parent;
  return host;
}

Ref<UIViewController> UIViewController::presentedViewController() const {
  return const_cast<UIViewController*>(this)->presentationHost()->presented_;
}

Ref<UIViewController> UIViewController::presentingViewController() const {
  return const_cast<UIViewController*>(this)->presentationHost()->presenting_.lock();
}

// The walk starts at the given controller itself, so a controller also counts as part of its own
// chain. This stops a controller from presenting itself. It also stops a loop: if A presents B and
// B then tries to present A, A has no presenter of its own, but the walk from B reaches A and the
// call is refused.
bool UIViewController::isInPresentingChainOf(const UIViewController& controller) const {
  for (Ref<UIViewController> each = std::const_pointer_cast<UIViewController>(
           std::static_pointer_cast<const UIViewController>(controller.shared_from_this()));
       each != nullptr; each = each->presenting_.lock()) {
    if (each.get() == this) return true;
  }
  return false;
}

void UIViewController::presentViewController_animated_completion(
    const Ref<UIViewController>& controller, bool animated, std::function<void()> completion) {
  Ref<UIViewController> host = presentationHost();
  // A controller with a parent is refused because presentationHost would climb past it, and the
  // presenting_ link set on it would not be found again.
  if (controller == nullptr || host->presented_ != nullptr ||
      controller->presenting_.lock() != nullptr || controller->parentViewController() != nullptr ||
      controller->isInPresentingChainOf(*host)) {
    return;
  }
  // Both links are set before the view loads, so the controller's viewDidLoad can already ask for
  // its presenter.
  host->presented_ = controller;
  controller->presenting_ = host;
  Ref<UIView> shown = controller->view();
  // Reads the host's view without loading it. When the host is not in a window the presentation is
  // still recorded and the completion still runs, but no view is placed.
  if (Ref<UIWindow> window = host->isViewLoaded() ? host->view_->window() : nullptr) {
    // Called on this controller and not on the host, so the search for a presentation context
    // starts at the child that asked.
    showPresented(controller, window);
  }
  UIApplication::sharedApplication()->updateStatusBarAppearance();
  finishTransition(animated, std::move(completion));
}

// The nearest controller from this one up its parents that defines the presentation context,
// else the top of its containment tree.
Ref<UIViewController> UIViewController::contextController() {
  for (auto each = std::static_pointer_cast<UIViewController>(shared_from_this()); each != nullptr;
       each = each->parentViewController()) {
    // The view must be loaded because showPresented measures this controller's view_ directly. The
    // fallback host meets the same need, as its view was found in a window before the call.
    if (each->definesContext_ && each->isViewLoaded()) return each;
  }
  return presentationHost();
}

// Puts the presented view where its style says; for the styles that cover the presenter wholly,
// the covered view leaves the window until the dismissal.
void UIViewController::showPresented(const Ref<UIViewController>& controller,
                                     const Ref<UIWindow>& window) {
  UIModalPresentationStyle style = controller->modalStyle_;
  // Popover is adapted before automatic is replaced, so an adapted style of automatic also ends as
  // full screen. The resolved style is kept in styleInUse_, and modalStyle_ stays as it was set.
  if (style == UIModalPresentationPopover) {
    style = controller->popoverPresentationController()->adaptedStyle();
  }
  if (style == UIModalPresentationAutomatic) style = UIModalPresentationFullScreen;
  controller->styleInUse_ = style;
  Ref<UIViewController> context = contextController();
  CGRect frame{};
  if (style == UIModalPresentationPopover) {
    frame = controller->popover_->showInWindow(window, controller->preferredContentSize_);
  } else {
    // The context's bounds are converted to window coordinates because the presented view becomes
    // a direct subview of the window, wherever the context sits in the tree.
    const CGRect contextFrame =
        context->view_->convertRect_toView(context->view_->bounds(), window);
    frame = UIModalPresentation::frameFor(
        style, window->bounds(), contextFrame, window->safeAreaInsets(),
        UIDeviceSettings::current().idiom == UIUserInterfaceIdiomPad);
  }
  controller->view_->setFrame(frame);
  window->addSubview(controller->view_);
  if (!UIModalPresentation::removesPresentersView(style)) return;
  const bool inContext = style == UIModalPresentationCurrentContext;
  // Current context hides only the view of the context controller, so the container's bars around
  // it can stay. The other covering styles hide the whole containment tree.
  Ref<UIView> covered = inContext ? context->view_ : presentationHost()->view_;
  Ref<UIView> superview = covered->superview();
  if (superview == nullptr) return;
  const auto& siblings = superview->subviews();
  // The index must be taken before the removal, after which the view is no longer among its
  // siblings. The presented view was added last, so it does not shift the index.
  const long index = std::ranges::find(siblings, covered) - siblings.begin();
  controller->covered_ = {covered, superview, index};
  covered->removeFromSuperview();
}

// Takes this presented controller's views out of the window and puts back what it covered.
void UIViewController::takeDown() {
  if (isViewLoaded()) view_->removeFromSuperview();
  if (popover_ != nullptr) popover_->hide();
  // Emptying covered_ first means a second call has nothing to put back. If the superview has gone
  // in the meantime, the covered view is simply released.
  Covered covered = std::exchange(covered_, {});
  if (Ref<UIView> superview = covered.superview.lock(); superview && covered.view) {
    superview->insertSubview_atIndex(covered.view, covered.index);
  }
  styleInUse_ = modalStyle_;
}

void UIViewController::dismissViewControllerAnimated_completion(bool animated,
                                                                std::function<void()> completion) {
  Ref<UIViewController> host = presentationHost();
  // What the host presents goes first; only a host that presents nothing is dismissed itself. When
  // neither case holds, nothing happens and the completion does not run.
  if (host->presented_ != nullptr) {
    host->dismissPresented(animated, std::move(completion));
  } else if (Ref<UIViewController> presenter = host->presenting_.lock()) {
    presenter->dismissPresented(animated, std::move(completion));
  }
}

// The top of the chain comes down first, so each covered view returns where it was.
void UIViewController::dismissPresented(bool animated, std::function<void()> completion) {
  std::vector<Ref<UIViewController>> chain;
  // Moving each presented_ out cuts the links in both directions before a view is touched. The
  // vector then holds the references, so the controllers live until their views are down.
  for (Ref<UIViewController> each = std::move(presented_); each != nullptr;
       each = std::move(each->presented_)) {
    each->presenting_.reset();
    chain.push_back(each);
  }
  // Say A presents B and B presents C, both full screen. C goes first and puts B's view back, then
  // B removes that view and puts A's back. In the other order C would put B's view back last and
  // leave it on screen.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->takeDown();
  UIApplication::sharedApplication()->updateStatusBarAppearance();
  finishTransition(animated, std::move(completion));
}

void UIViewController::setModalPresentationStyle(UIModalPresentationStyle style) {
  if (!UIModalPresentation::isValid(style)) return;
  modalStyle_ = style;
  // A style set during a presentation is only stored; takeDown copies it to styleInUse_ when the
  // presentation ends.
  if (presenting_.expired()) styleInUse_ = style;
}

UIModalPresentationStyle UIViewController::presentationStyleInUse() const {
  return presenting_.expired() ? modalStyle_ : styleInUse_;
}

Ref<UIPopoverPresentationController> UIViewController::popoverPresentationController() {
  if (modalStyle_ != UIModalPresentationPopover) return nullptr;
  // The object is kept when the style changes away from popover, so setting popover again returns
  // the same one.
  if (popover_ == nullptr) {
    popover_ = UIPopoverPresentationController::forController(
        std::static_pointer_cast<UIViewController>(shared_from_this()));
  }
  return popover_;
}

void UIViewController::setPreferredContentSize(CGSize size) {
  // One non-finite side refuses the whole size and keeps the old one. Negative sides become zero,
  // so {-5, 200} is stored as {0, 200}.
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
  preferredContentSize_ = {std::max(0.0, size.width), std::max(0.0, size.height)};
}

void UIViewController::setToolbarItems(Ref<NSArray> items) {
  setToolbarItems_animated(std::move(items), false);
}

void UIViewController::setToolbarItems_animated(Ref<NSArray> items, bool) {
  toolbarItems_ = std::move(items);
  Ref<UINavigationController> navigation = navigationController();
  // Only the top controller's items are on show, so a change further down the stack needs no
  // refresh.
  if (navigation != nullptr && navigation->topViewController().get() == this) {
    navigation->refreshBar();
  }
}

// The views have already changed when this runs; the animated flag only decides how long the
// completion waits. An unanimated one still goes through the main queue and not straight back into
// the caller.
void UIViewController::finishTransition(bool animated, std::function<void()> completion) {
  if (!completion) return;
  dispatch_after(animated ? kTransitionDuration : 0, dispatch_get_main_queue(),
                 std::move(completion));
}

bool UIViewController::canAdopt(const Ref<UIViewController>& child) const {
  // A presented controller is refused because its presenting_ link must stay at the top of its
  // tree, where presentationHost looks.
  if (child == nullptr || child->parentViewController() != nullptr ||
      child->presenting_.lock() != nullptr) {
    return false;
  }
  // Starts at this controller, so adding a controller to itself is refused by the same test as
  // adding an ancestor.
  for (const UIViewController* each = this; each != nullptr;
       each = each->parentViewController().get()) {
    if (each == child.get()) return false;
  }
  return true;
}

void UIViewController::addChildViewController(const Ref<UIViewController>& child) {
  if (canAdopt(child)) adoptChild(child, children_.size());
}

void UIViewController::removeFromParentViewController() {
  if (Ref<UIViewController> parent = parentViewController()) {
    parent->dropChild(std::static_pointer_cast<UIViewController>(shared_from_this()));
  }
}

void UIViewController::adoptChild(const Ref<UIViewController>& child, std::size_t index) {
  // An index past the end is cut to the end: with two children, index 7 inserts at 2.
  children_.insert(children_.begin() + static_cast<long>(std::min(index, children_.size())), child);
  child->parent_ = std::static_pointer_cast<UIViewController>(shared_from_this());
}

// The caller passes a Ref of its own and not an element of children_, because child is still read
// after the erase has shifted or destroyed the elements. That Ref also keeps the controller alive
// if the list held the last one.
void UIViewController::dropChild(const Ref<UIViewController>& child) {
  std::erase(children_, child);
  child->parent_.reset();
}

Ref<UINavigationController> UIViewController::navigationController() const {
  // The search starts at the parent, so a navigation controller does not report itself.
  for (Ref<UIViewController> each = parentViewController(); each != nullptr;
       each = each->parentViewController()) {
    if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(each)) {
      return navigation;
    }
  }
  return nullptr;
}

UIInterfaceOrientationMask UIViewController::supportedInterfaceOrientations() const {
  return UIDeviceSettings::current().idiom == UIUserInterfaceIdiomPad
             ? UIInterfaceOrientationMaskAll
             : UIInterfaceOrientationMaskAllButUpsideDown;
}

void UIViewController::setNeedsStatusBarAppearanceUpdate() {
  // Returns before counting, so the record holds only the requests that the device setting lets
  // through. respondsToSelector tests the same setting, and the two must agree.
  if (!UIDeviceSettings::current().answersStatusBarAppearanceUpdate) return;
  ++record_.statusBarAppearanceUpdates;
  UIApplication::sharedApplication()->updateStatusBarAppearance();
}

void UIViewController::setNeedsUpdateOfHomeIndicatorAutoHidden() {
  ++record_.homeIndicatorUpdates;
}

void UIViewController::willAnimateRotationToInterfaceOrientation_duration(
    UIInterfaceOrientation orientation, double duration) {
  // Rotations are kept in the order they arrive. An override that does not call this base method
  // leaves no entry.
  record_.rotations.emplace_back(orientation, duration);
}

void UIViewController::didReceiveMemoryWarning() {
  ++record_.memoryWarnings;
}

bool UIViewController::respondsToSelector(SEL sel) const {
  if (sel == selector("setNeedsStatusBarAppearanceUpdate") &&
      !UIDeviceSettings::current().answersStatusBarAppearanceUpdate) {
    return false;
  }
  return NSObject::respondsToSelector(sel);
}

Ref<UIViewController> UIViewController::currentShowingViewController() {
  Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
  Ref<UIViewController> current = window != nullptr ? window->rootViewController() : nullptr;
  // Presentation is tested before the navigation stack because a presented controller sits above
  // the whole stack. With a navigation controller as root, B on its top and C presented, the walk
  // goes from the root to C and does not visit B. A navigation controller with an empty stack is
  // itself the answer.
  while (current != nullptr) {
    if (Ref<UIViewController> presented = current->presentedViewController()) {
      current = presented;
    } else if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(current);
               navigation != nullptr && navigation->topViewController() != nullptr) {
      current = navigation->topViewController();
    } else {
      break;
    }
  }
  return current;
}

void UIViewController::sendDidReceiveMemoryWarning(const Ref<UIViewController>& controller) {
  objc_msgSend<void>(controller, selector("didReceiveMemoryWarning"));
}

void UIViewController::sendWillAnimateRotation(const Ref<UIViewController>& controller,
                                               UIInterfaceOrientation orientation,
                                               double duration) {
  objc_msgSend<void>(controller, selector("willAnimateRotationToInterfaceOrientation:duration:"),
                     orientation, duration);
}
