/*
 * Sets up what an editing screen needs before its tools exist: title colours and orientation at
 * init, a black view at load, and overlays for progress and short messages. The progress overlay
 * is tracked in one field, which doubles as the "is showing" flag, while each message is a
 * separate label that removes itself by timer. Destroying the screen also empties the shared brush
 * cache.
 */
#include "plugins/photo/editor/kit/LFBaseEditingController.h"

#include <cstdio>

#include "host/ZVLocalizable.h"
#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/photo/editor/kit/LFBrushCache.h"
#include "plugins/photo/editor/kit/LFViewMake.h"

OBJC_IMPLEMENT(LFBaseEditingController) {}

namespace {

constexpr double kInfoSeconds = 1.5;

}  // namespace

Ref<NSObject> LFBaseEditingController::init() {
  return initWithOrientation(UIInterfaceOrientationPortrait);
}

Ref<LFBaseEditingController> LFBaseEditingController::initWithOrientation(
    UIInterfaceOrientation orientation) {
  // Calls the grandparent's init directly: this class's own init forwards here, so calling that
  // one would recurse without end.
  UIViewController::init();
  orientation_ = orientation;
  okColor_ = UIColor::colorWithRed_green_blue_alpha(26 / 255.0, 173 / 255.0, 25 / 255.0, 1);
  cancelColor_ = UIColor::colorWithWhite_alpha(0.8, 1);
  return std::static_pointer_cast<LFBaseEditingController>(self());
}

// Brush keys carry only a kind and a canvas size, so a brush left behind would be served for
// another picture shown at the same size.
LFBaseEditingController::~LFBaseEditingController() {
  // The brushes are made from this editor's picture.
  LFBrushCache::share().clear();
}

std::string LFBaseEditingController::LFME_localizedStringForKey(const std::string& key) {
  return ZVLocalizable::userLocalizedStringForKey(key);
}

void LFBaseEditingController::loadView() {
  UIViewController::loadView();
  view()->setBackgroundColor(UIColor::blackColor());
}

void LFBaseEditingController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // Only logs; loading goes on without a navigation controller.
  if (navigationController() == nullptr) {
    std::fprintf(stderr, "You must wrap it with UINavigationController\n");
  }
}

bool LFBaseEditingController::prefersStatusBarHidden() const {
  // With no key window the status bar stays visible.
  Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
  return window != nullptr && window->safeAreaInsets().bottom > 0;
}

void LFBaseEditingController::showProgressHUD() {
  // Calls are not counted: a second show does nothing, and a single hide removes the overlay
  // however many shows came before.
  if (hud_ != nullptr) return;
  const CGRect bounds = view()->bounds();
  hud_ = lf_viewWithFrame<UIView>(bounds);
  hud_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.3));
  auto spinner = objc_new<UIActivityIndicatorView>();
  spinner->setCenter({bounds.size.width / 2, bounds.size.height / 2});
  spinner->startAnimating();
  hud_->addSubview(spinner);
  view()->addSubview(hud_);
}

void LFBaseEditingController::hideProgressHUD() {
  if (hud_ == nullptr) return;
  hud_->removeFromSuperview();
  hud_ = nullptr;
}

// Centres a 40-point-high label with 20-point side margins, so a 320-point-wide view gets a
// 280-point label. A new message does not replace an earlier one; each has its own label and
// timer.
void LFBaseEditingController::showInfoMessage(const std::string& text) {
  const CGRect bounds = view()->bounds();
  auto label =
      lf_viewWithFrame<UILabel>({{20, bounds.size.height / 2 - 20}, {bounds.size.width - 40, 40}});
  label->setText(text);
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setTextColor(UIColor::whiteColor());
  label->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.7));
  view()->addSubview(label);
  // The timer holds the label weakly, so a pending message does not keep it alive, and the block
  // does nothing if the label has already gone.
  WeakRef<UILabel> weak = label;
  dispatch_after(kInfoSeconds, dispatch_get_main_queue(), [weak] {
    if (Ref<UILabel> shown = weak.lock()) shown->removeFromSuperview();
  });
}
