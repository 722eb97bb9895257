/*
 * Clears the views of an earlier call, builds a title and a table on the root view, then presents
 * an alert over them. The plugin keeps the views and the row source as members, so a later call
 * can take them away. The alert's answer comes back after show() has returned, through a handler
 * holding a weak reference and the callback id.
 */
#include "plugins/uidemo/NXUIDemo.h"

#include "host/NXPluginParamHelper.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(NXUIDemo) {
  builder.action<&NXUIDemo::show>("show:");
}

namespace {
constexpr double kTitleHeight = 44;
}  // namespace

void NXUIDemo::show(Ref<NXMethod> method) {
  const std::string callbackId =
      method == nullptr ? "" : NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
  Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
  Ref<UIViewController> root = window == nullptr ? nullptr : window->rootViewController();
  // Returns before removeScreen(), so a failed call leaves an earlier demo screen as it was.
  if (root == nullptr) return toErrorCallback_withCode(callbackId, -1);
  removeScreen();

  Ref<UIView> screen = root->view();
  const CGRect bounds = screen->bounds();
  const double top = screen->safeAreaInsets().top;
  title_ = objc_new<UILabel>();
  title_->setFrame(CGRectMake(16, top, bounds.size.width - 32, kTitleHeight));
  title_->setText("UIKit stand-in");
  screen->addSubview(title_);

  rows_ = objc_new<NXUIDemoRows>();
  // The table fills what the title leaves: with a top inset of 20 and a height of 667 it starts at
  // 64 and is 603 high.
  const double tableTop = top + kTitleHeight;
  table_ = objc_new<UITableView>()->initWithFrame_style(
      CGRectMake(0, tableTop, bounds.size.width, bounds.size.height - tableTop),
      UITableViewStylePlain);
  table_->setDataSource(rows_);
  screen->addSubview(table_);

  auto alert = UIAlertController::alertControllerWithTitle_message_preferredStyle(
      "Welcome", "A table of 100 rows is behind this alert.", UIAlertControllerStyleAlert);
  // The alert's actions hold the handler, so a strong reference here would keep the plugin alive
  // as long as they live.
  WeakRef<NXUIDemo> weak = std::static_pointer_cast<NXUIDemo>(shared_from_this());
  // Both actions share this handler; the title in the answer tells the page which was tapped.
  auto answer = [weak, callbackId](const Ref<UIAlertAction>& action) {
    Ref<NXUIDemo> demo = weak.lock();
    if (demo == nullptr || action == nullptr) return;
    demo->toSucessCallback_withJSON(callbackId, Json{{"action", action->title()}});
  };
  alert->addAction(
      UIAlertAction::actionWithTitle_style_handler("Later", UIAlertActionStyleCancel, answer));
  alert->addAction(
      UIAlertAction::actionWithTitle_style_handler("Show rows", UIAlertActionStyleDefault, answer));
  root->presentViewController_animated_completion(alert, false, nullptr);
}

void NXUIDemo::removeScreen() {
  if (title_ != nullptr) title_->removeFromSuperview();
  if (table_ != nullptr) table_->removeFromSuperview();
}
