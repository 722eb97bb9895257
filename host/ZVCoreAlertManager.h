#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/objc/NSObject.h"

// The host's simple alerts: a title, an optional message and a row of buttons, shown as an
// alert controller over whatever controller is showing. Main thread only.
class ZVCoreAlertManager final : public NSObject {
  OBJC_CLASS(ZVCoreAlertManager, NSObject);

  // Given the tapped button's index in the list it was shown with.
  using ClickBlock = std::function<void(unsigned long)>;

  static Ref<ZVCoreAlertManager> sharedInstance();

  // The block runs once, after the alert has gone. Nothing shows (and the block never runs)
  // when no controller is on screen to present it.
  void showAlertWithTitle_withContent_withButtons_withClickBlock(
      const std::string& title, const std::optional<std::string>& content,
      const std::vector<std::string>& buttons, ClickBlock block);
};
