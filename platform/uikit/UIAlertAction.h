#pragma once

#include <functional>
#include <string>

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSBlock.h"

using UIAlertActionStyle = long;
inline constexpr UIAlertActionStyle UIAlertActionStyleDefault = 0;
inline constexpr UIAlertActionStyle UIAlertActionStyleCancel = 1;
inline constexpr UIAlertActionStyle UIAlertActionStyleDestructive = 2;

// One button of an alert controller. The handler (a native function or a script's block
// "v@?@") runs once the alert is dismissed, with the action.
class UIAlertAction : public NSObject {
  OBJC_CLASS(UIAlertAction, NSObject);

  using Handler = std::function<void(const Ref<UIAlertAction>&)>;

  static Ref<UIAlertAction> actionWithTitle_style_handler(const std::string& title,
                                                          UIAlertActionStyle style,
                                                          Handler handler);
  // The script bridge's form.
  static Ref<UIAlertAction> actionWithTitle_style_block(const std::string& title,
                                                        UIAlertActionStyle style,
                                                        const Ref<NSBlock>& handler);

  const std::string& title() const { return title_; }
  UIAlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  void run();

 private:
  std::string title_;
  UIAlertActionStyle style_ = UIAlertActionStyleDefault;
  bool enabled_ = true;
  Handler handler_;
};
