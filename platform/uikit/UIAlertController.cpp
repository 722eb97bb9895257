/*
 * Shows a title, a message, text fields and action buttons as one box over a dimmed screen.
 * Setting the message or adding an action or a field ends in rebuild, which throws away the views
 * on screen and lays them out again from the stored lists. A tap goes from the button's handler to
 * tapAction, which dismisses the controller first and runs the action afterwards. buttons_ is
 * filled in the order of actions_, and buttonForAction relies on the two sharing their indexes.
 */
#include "platform/uikit/UIAlertController.h"

#include <algorithm>

#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIScreen.h"

OBJC_IMPLEMENT(UIAlertController) {
  builder
      .classMethod<&UIAlertController::alertControllerWithTitle_message_preferredStyle>(
          "alertControllerWithTitle:message:preferredStyle:")
      .method<&UIAlertController::message>("message")
      .method<&UIAlertController::setMessage>("setMessage:")
      .method<&UIAlertController::preferredStyle>("preferredStyle")
      .method<&UIAlertController::addAction>("addAction:")
      .method<&UIAlertController::preferredAction>("preferredAction")
      .method<&UIAlertController::setPreferredAction>("setPreferredAction:");
}

namespace {
constexpr double kAlertWidth = 270;
constexpr double kRowHeight = 44;
constexpr double kFieldHeight = 30;
constexpr double kSheetMargin = 8;
}  // namespace

Ref<NSObject> UIAlertController::init() {
  UIViewController::init();
  setModalPresentationStyle(UIModalPresentationCustom);
  return shared_from_this();
}

Ref<UIAlertController> UIAlertController::alertControllerWithTitle_message_preferredStyle(
    const std::string& title, const std::string& message, UIAlertControllerStyle style) {
  auto alert = objc_new<UIAlertController>();
  alert->setTitle(title);
  alert->message_ = message;
  // Any value other than the action sheet's becomes an alert, so the rest of the class has two
  // styles to deal with.
  alert->style_ = style == UIAlertControllerStyleActionSheet ? style : UIAlertControllerStyleAlert;
  // A tablet shows an action sheet as a popover, anchored where its presenter says.
  if (alert->style_ == UIAlertControllerStyleActionSheet &&
      UIDeviceSettings::current().idiom == UIUserInterfaceIdiomPad) {
    alert->setModalPresentationStyle(UIModalPresentationPopover);
  }
  return alert;
}

void UIAlertController::setMessage(const std::string& message) {
  message_ = message;
  rebuild();
}

void UIAlertController::addAction(const Ref<UIAlertAction>& action) {
  // Actions are compared by pointer: the same object added twice is ignored, while two objects
  // with the same title both get a button.
  if (action == nullptr || std::ranges::find(actions_, action) != actions_.end()) return;
  const bool secondCancel = action->style() == UIAlertActionStyleCancel &&
                            std::ranges::any_of(actions_, [](const Ref<UIAlertAction>& each) {
                              return each->style() == UIAlertActionStyleCancel;
                            });
  if (secondCancel) return;
  actions_.push_back(action);
  rebuild();
}

void UIAlertController::setPreferredAction(const Ref<UIAlertAction>& action) {
  // Null is accepted and clears the preferred action.
  if (action == nullptr || std::ranges::find(actions_, action) != actions_.end()) {
    preferredAction_ = action;
  }
}

void UIAlertController::addTextFieldWithConfigurationHandler(
    const std::function<void(const Ref<UITextField>&)>& configure) {
  // Tested here as well as in addTextField, so that the configuration handler does not run for a
  // field that would be refused.
  if (style_ != UIAlertControllerStyleAlert) return;
  auto field = objc_new<UITextField>();
  field->setBorderStyle(UITextBorderStyleLine);
  if (configure) configure(field);
  addTextField(field);
}

void UIAlertController::addTextField(const Ref<UITextField>& field) {
  if (style_ != UIAlertControllerStyleAlert || field == nullptr) return;
  textFields_.push_back(field);
  rebuild();
}

Ref<UIButton> UIAlertController::buttonForAction(const Ref<UIAlertAction>& action) {
  // Asking for the view loads it, and viewDidLoad then fills buttons_. Without this, actions_
  // could hold entries while buttons_ is still empty, and the index below would be out of range.
  view();
  auto found = std::ranges::find(actions_, action);
  if (found == actions_.end()) return nullptr;
  return buttons_[static_cast<std::size_t>(found - actions_.begin())];
}

void UIAlertController::tapAction(const Ref<UIAlertAction>& action) {
  if (acted_ || action == nullptr || !action->isEnabled() ||
      std::ranges::find(actions_, action) == actions_.end()) {
    return;
  }
  // Nothing sets this back, so one controller accepts one tap in its life. It is set before the
  // dismissal, so a second tap arriving meanwhile is ignored.
  acted_ = true;
  Ref<UIAlertController> keep = std::static_pointer_cast<UIAlertController>(shared_from_this());
  // A controller that nobody presents has no dismissal to wait for, so the action runs at once.
  if (presentingViewController() == nullptr) {
    action->run();
    return;
  }
  // The completion holds the controller and the action, so both outlive the dismissal until the
  // handler has run.
  dismissViewControllerAnimated_completion(false, [keep, action] { action->run(); });
}

void UIAlertController::loadView() {
  auto dimming = objc_new<UIView>();
  dimming->setFrame(UIScreen::mainScreen()->bounds());
  dimming->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.4));
  setView(dimming);
}

void UIAlertController::viewDidLoad() {
  rebuild();
}

// The box: title, message, text fields, then one button per action, one row each.
void UIAlertController::rebuild() {
  // Changes made before the view is loaded only update the lists; viewDidLoad calls this again and
  // shows them all. The test also keeps view() below from loading the view early.
  if (!isViewLoaded()) return;
  Ref<UIView> root = view();
  // The loop walks a copy, because removing a child changes the root's own list of subviews.
  for (const Ref<UIView>& child : std::vector<Ref<UIView>>(root->subviews())) {
    child->removeFromSuperview();
  }
  buttons_.clear();
  const CGRect screen = root->bounds();
  const bool sheet = style_ == UIAlertControllerStyleActionSheet;
  // On a screen 320 points wide a sheet is 320 - 2 * 8 = 304 wide and an alert 270.
  const double width = sheet ? screen.size.width - 2 * kSheetMargin : kAlertWidth;
  auto box = objc_new<UIView>();
  box->setBackgroundColor(UIColor::colorWithWhite_alpha(0.97, 1));
  box->layer()->setCornerRadius(13);
  box->setClipsToBounds(true);
  // y is the top of the next row and, after the last one, the height of the box. A title, a
  // message and one button give 3 * 44 = 132; a text field adds 30.
  double y = 0;
  auto addRow = [&](const Ref<UIView>& row, double height) {
    row->setFrame(CGRectMake(0, y, width, height));
    box->addSubview(row);
    y += height;
  };
  for (const std::string* text : std::initializer_list<const std::string*>{&title(), &message_}) {
    // An empty title or message takes no row.
    if (text->empty()) continue;
    auto label = objc_new<UILabel>();
    label->setText(*text);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setNumberOfLines(0);
    addRow(label, kRowHeight);
  }
  for (const Ref<UITextField>& field : textFields_) {
    addRow(field, kFieldHeight);
  }
  // The controller owns the buttons and the buttons own their handlers, so a strong reference in a
  // handler would form a cycle and keep the controller alive for good.
  WeakRef<UIAlertController> weak = std::static_pointer_cast<UIAlertController>(shared_from_this());
  for (const Ref<UIAlertAction>& action : actions_) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setTitle_forState(action->title(), UIControlStateNormal);
    if (action->style() == UIAlertActionStyleDestructive) {
      button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(1, 0.231, 0.188, 1),
                                     UIControlStateNormal);
    }
    button->setEnabled(action->isEnabled());
    button->addHandler_forControlEvents(
        [weak, action](const Ref<UIControl>&, UIControlEvents) {
          if (Ref<UIAlertController> alert = weak.lock()) alert->tapAction(action);
        },
        UIControlEventTouchUpInside);
    buttons_.push_back(button);
    addRow(button, kRowHeight);
  }
  const double x = (screen.size.width - width) / 2;
  // The position waits for the final height. On a 320 by 480 screen an alert 132 high gets x = 25
  // and top = 174; a sheet 88 high with no bottom inset gets top = 480 - 88 - 8 = 384.
  const double top = sheet ? screen.size.height - y - kSheetMargin - root->safeAreaInsets().bottom
                           : (screen.size.height - y) / 2;
  box->setFrame(CGRectMake(screen.origin.x + x, screen.origin.y + top, width, y));
  root->addSubview(box);
}
