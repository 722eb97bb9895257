/*
 * Builds a title strip and a drop-down list as plain views over a container that is held weakly
 * and locked again for each use. Showing a menu stores the model and its three handlers first,
 * then builds the list, whose buttons look the handlers up on the bar at the moment of the tap.
 * Taking the list down touches only the views; dropping the model touches only the model, the
 * handlers and the bar's title.
 */
#include "host/MVRAppTitleBar.h"

#include "host/MVRResourceBundle.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(MVRAppTitleBar) {}

namespace {

constexpr double kStatusBarHeight = 20;  // without a key window to ask
constexpr double kIconSize = 22;
constexpr double kPadding = 12;
constexpr double kBadgeSize = 8;

// A hidden status bar takes no room. Otherwise a positive top inset of the key window wins, so 47
// gives 47, while an inset of 0 or no key window falls back to 20.
double statusBarHeight() {
  Ref<UIApplication> app = UIApplication::sharedApplication();
  if (app->isStatusBarHidden()) return 0;
  Ref<UIWindow> key = app->keyWindow();
  return key != nullptr && key->safeAreaInsets().top > 0 ? key->safeAreaInsets().top
                                                         : kStatusBarHeight;
}

}  // namespace

Ref<MVRAppTitleBar> MVRAppTitleBar::make(const Ref<UIView>& container) {
  auto bar = objc_new<MVRAppTitleBar>();
  bar->init();
  bar->container_ = container;
  bar->setBackgroundColor(UIColor::systemBackgroundColor());
  bar->titleLabel_ = objc_new<UILabel>();
  bar->titleLabel_->init();
  bar->titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  bar->titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
  bar->addSubview(bar->titleLabel_);
  return bar;
}

// Worked out afresh on each call, also while the bar is hidden, because buildMenu hangs the list
// from its lower edge. With a container 390 wide and a 20-point status bar it is (0, 20, 390, 44);
// without a container the width is 0.
CGRect MVRAppTitleBar::getBarRect() const {
  Ref<UIView> container = container_.lock();
  const double width = container == nullptr ? 0 : container->bounds().size.width;
  return CGRectMake(0, statusBarHeight(), width, kHeight);
}

void MVRAppTitleBar::setBarVisble(bool visible) {
  barHidden_ = !visible;
  Ref<UIView> container = container_.lock();
  if (!visible || container == nullptr) {
    removeFromSuperview();
    return;
  }
  placeBar();
  container->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
}

void MVRAppTitleBar::placeBar() {
  const CGRect rect = getBarRect();
  setFrame(rect);
  titleLabel_->setFrame(CGRectMake(0, 0, rect.size.width, rect.size.height));
  titleLabel_->setText(store_ == nullptr ? "" : store_->title());
}

void MVRAppTitleBar::showMenu_clickBlock_doneBlock_dismissBlock(const Ref<ZVSANavMenuStore>& store,
                                                                ClickBlock click, DoneBlock done,
                                                                DismissBlock dismiss) {
  // Removes the former list without calling its dismiss handler, which only a tap outside the list
  // runs.
  dismissMenu();
  store_ = store;
  click_ = std::move(click);
  done_ = std::move(done);
  dismiss_ = std::move(dismiss);
  Ref<UIView> container = container_.lock();
  // buildMenu reads the store without checking it, so a null one must stop here.
  if (store_ == nullptr || container == nullptr) return;
  if (!barHidden_) placeBar();
  buildMenu(container);
}

void MVRAppTitleBar::dismissMenu() {
  if (menu_ != nullptr) menu_->removeFromSuperview();
  menu_ = nullptr;
}

void MVRAppTitleBar::setShowMenuStore(const Ref<ZVSANavMenuStore>& store) {
  store_ = store;
  if (store_ != nullptr) return;
  click_ = nullptr;
  done_ = nullptr;
  dismiss_ = nullptr;
  if (!barHidden_) placeBar();
}

Ref<UIView> MVRAppTitleBar::menuView() const {
  return menu_;
}

void MVRAppTitleBar::buildMenu(const Ref<UIView>& container) {
  // The bar owns the list, the list owns its buttons and they own these handlers, so a strong
  // reference here would keep the bar alive in a cycle.
  WeakRef<MVRAppTitleBar> weak = std::static_pointer_cast<MVRAppTitleBar>(shared_from_this());
  const CGRect area = container->bounds();
  menu_ = objc_new<UIView>()->initWithFrame(area);
  auto outside = UIButton::buttonWithType(UIButtonTypeCustom);
  outside->setFrame(CGRectMake(0, 0, area.size.width, area.size.height));
  outside->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        Ref<MVRAppTitleBar> me = weak.lock();
        if (me == nullptr) return;
        me->dismissMenu();
        // Runs on a copy, after the list is gone, so the handler may show another menu and replace
        // dismiss_ meanwhile.
        if (DismissBlock dismiss = me->dismiss_) dismiss();
      },
      UIControlEventTouchUpInside);
  menu_->addSubview(outside);

  const auto& items = store_->menuItemArray();
  // One row more than the items, for the title. In a container 390 wide the panel starts at 390 -
  // 200 - 8 = 182, and three items make it 4 * 44 = 176 high; a container narrower than 208 pins
  // it to the left edge.
  auto panel = objc_new<UIView>()->initWithFrame(
      CGRectMake(std::max(0.0, area.size.width - kMenuWidth - 8), CGRectGetMaxY(getBarRect()),
                 kMenuWidth, kRowHeight * static_cast<double>(items.size() + 1)));
  panel->setBackgroundColor(UIColor::systemBackgroundColor());
  menu_->addSubview(panel);
  Ref<UIButton> title = makeRow(store_->title(), nullptr, 0);
  title->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        Ref<MVRAppTitleBar> me = weak.lock();
        if (ClickBlock click = me == nullptr ? nullptr : me->click_) click();
      },
      UIControlEventTouchUpInside);
  panel->addSubview(title);
  if (store_->badge()) {
    auto dot = objc_new<UIView>()->initWithFrame(CGRectMake(
        kMenuWidth - kPadding - kBadgeSize, (kRowHeight - kBadgeSize) / 2, kBadgeSize, kBadgeSize));
    dot->setBackgroundColor(UIColor::systemRedColor());
    dot->layer()->setCornerRadius(kBadgeSize / 2);
    title->addSubview(dot);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    Ref<UIButton> row =
        makeRow(items[i]->title(), iconFor(items[i]), kRowHeight * static_cast<double>(i + 1));
    // The title has the first row, so item i sits at row i + 1 but reports i: the item at top 44
    // answers 0.
    row->addHandler_forControlEvents(
        [weak, i](const Ref<UIControl>&, UIControlEvents) {
          Ref<MVRAppTitleBar> me = weak.lock();
          if (DoneBlock done = me == nullptr ? nullptr : me->done_) done(static_cast<long>(i));
        },
        UIControlEventTouchUpInside);
    panel->addSubview(row);
  }
  container->addSubview(menu_);
}

Ref<UIButton> MVRAppTitleBar::makeRow(const std::string& title, const Ref<UIImage>& icon,
                                      double top) {
  auto row = UIButton::buttonWithType(UIButtonTypeSystem);
  row->setFrame(CGRectMake(0, top, kMenuWidth, kRowHeight));
  row->setTitle_forState(title, UIControlStateNormal);
  row->setAccessibilityLabel(title);
  if (icon != nullptr) {
    auto view = objc_new<UIImageView>()->initWithFrame(
        CGRectMake(kPadding, (kRowHeight - kIconSize) / 2, kIconSize, kIconSize));
    auto image = std::static_pointer_cast<UIImageView>(view);
    image->setImage(icon);
    image->setContentMode(UIViewContentModeScaleAspectFit);
    row->addSubview(image);
  }
  return row;
}

// An empty path answers null, and makeRow then adds no image view.
Ref<UIImage> MVRAppTitleBar::iconFor(const Ref<ZVSANavMenuItem>& item) {
  const std::string& path = item->iconPath();
  if (path.empty()) return nullptr;
  if (MVRResourceBundle::isBundlePath(path)) return MVRResourceBundle::imageNamed(path);
  return UIImage::imageWithContentsOfFile(path);
}
