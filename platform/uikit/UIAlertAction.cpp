/*
 * Makes the actions behind an alert's buttons and runs their handlers. The block form wraps the
 * script's block in a native function and goes through the handler form, so run has one kind of
 * handler to call.
 */
#include "platform/uikit/UIAlertAction.h"

OBJC_IMPLEMENT(UIAlertAction) {
  builder.classMethod<&UIAlertAction::actionWithTitle_style_block>("actionWithTitle:style:handler:")
      .method<&UIAlertAction::title>("title")
      .method<&UIAlertAction::style>("style")
      .method<&UIAlertAction::isEnabled>("isEnabled")
      .method<&UIAlertAction::setEnabled>("setEnabled:");
}

Ref<UIAlertAction> UIAlertAction::actionWithTitle_style_handler(const std::string& title,
                                                                UIAlertActionStyle style,
                                                                Handler handler) {
  auto action = objc_new<UIAlertAction>();
  action->title_ = title;
  // Accepted styles are 0 to 2; a value such as 3 or -1 becomes the default, 0.
  const bool known = style >= UIAlertActionStyleDefault && style <= UIAlertActionStyleDestructive;
  action->style_ = known ? style : UIAlertActionStyleDefault;
  action->handler_ = std::move(handler);
  return action;
}

Ref<UIAlertAction> UIAlertAction::actionWithTitle_style_block(const std::string& title,
                                                              UIAlertActionStyle style,
                                                              const Ref<NSBlock>& block) {
  // Without a block the handler stays empty, and run then calls nothing.
  Handler handler;
  if (block) {
    handler = [block](const Ref<UIAlertAction>& action) {
      objc_callBlock<void>(block, Ref<NSObject>(action));
    };
  }
  return actionWithTitle_style_handler(title, style, std::move(handler));
}

void UIAlertAction::run() {
  // This reference keeps the action alive until its handler returns, even if the handler drops the
  // others.
  Ref<UIAlertAction> self = std::static_pointer_cast<UIAlertAction>(shared_from_this());
  if (Handler handler = std::move(handler_)) handler(self);
}
