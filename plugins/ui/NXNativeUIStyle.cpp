// The dialog plugin's interface style.
#include <algorithm>

#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/ui/NXNativeUI.h"

// Overrides the key window's interface style on system version 13 or later, for a text argument
// only. The lowered text is copied into a block on the main queue, where UIKit has to be used.
void NXNativeUI::setUiStyle(Ref<NXMethod> method) {
  const Json& value = method->getArgumentAtIndex(0);
  if (UIDeviceSettings::current().majorSystemVersion() < 13 || !value.is_string()) return;
  std::string text = value.get<std::string>();
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  dispatch_async(dispatch_get_main_queue(), [text] {
    // In UIKit 2 is dark and 1 is light. Other words give 0, unspecified, so the window follows
    // the system again.
    const long style = NXPluginParamHelper::getEnumValue_inMap_defautValue(
        Json(text), Json{{g_mvr_string_dark, 2}, {g_mvr_string_light, 1}}, 0);
    Ref<UIWindow> key = UIApplication::sharedApplication()->keyWindow();
    if (key == nullptr) return;
    key->setOverrideUserInterfaceStyle(static_cast<UIUserInterfaceStyle>(style));
    if (Ref<UIViewController> root = key->rootViewController()) {
      root->setNeedsStatusBarAppearanceUpdate();
    }
  });
}
