// The dialog plugin's menu and title bar: the application window's.
#include <cmath>

#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppWindow.h"
#include "host/MVRResourceBundle.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "plugins/ui/NXNativeUI.h"

namespace {

using Json = nlohmann::ordered_json;
using P = NXPluginParamHelper;

// Builds the page's menu for the application window and controls that window's title bar. The
// entry points get the window through appWindowOf, so a missing context or window means no action,
// or false or 0 for the two queries. showMenu turns the page's style and items into a menu store
// and passes it to the window with handlers that answer the page on each click.
Ref<MVRAppWindow> appWindowOf(const Ref<MVRAppContext>& context) {
  return context == nullptr ? nullptr : context->appWindow();
}

}  // namespace

Ref<ZVSANavMenuStore> NXNativeUI::menuStoreWithStyle_withMenuItemStyles(const Json& style,
                                                                        const Json& items) const {
  auto store = objc_new<ZVSANavMenuStore>();
  store->setTitle(P::getStringValueInDict_forKey_defalut(style, g_mvr_string_title, ""));
  store->setBadge(P::getBoolValueInDict_forKey_defalut(style, "badge", false));
  Ref<MVRCoreAppFrame> frame = JSFrameContext();
  std::vector<Ref<ZVSANavMenuItem>> list;
  // Items that are not an array give an empty menu. The conditional makes a temporary value, which
  // the range-for keeps alive for the whole loop.
  for (const Json& entry : items.is_array() ? items : Json::array()) {
    auto item = objc_new<ZVSANavMenuItem>();
    item->setTitle(P::getStringValueInDict_forKey_defalut(entry, g_mvr_string_title, ""));
    const std::string icon = P::getStringValueInDict_forKey_defalut(entry, g_mvr_string_icon, "");
    item->setIconPath(icon.empty()
                          ? ""
                          : KJPathUtil::h5Path2SysPath_basePath_context(
                                icon, frame == nullptr ? "" : frame->baseURL(), appContext()));
    item->setChecked(P::getBoolValueInDict_forKey_defalut(entry, "checked", false));
    // This must follow setIconPath, since it fills in the mark only where no path was found. A
    // checked item with its own icon keeps that icon; a checked item with an empty icon gets
    // kSelectedMark.
    if (item->checked() && item->iconPath().empty()) {
      item->setIconPath(MVRResourceBundle::kSelectedMark);
    }
    list.push_back(item);
  }
  store->setMenuItemArray(std::move(list));
  return store;
}

void NXNativeUI::showMenu(Ref<NXMethod> method) {
  Ref<MVRAppWindow> window = appWindowOf(appContext());
  if (window == nullptr) return;
  const Json& args = method->getArgumentAtIndex(1);
  const Json& style = argAt(args, 0);
  const std::string itemCallback = P::getStringValue(argAt(args, 2));
  // The callback for a click on the menu travels inside the style object, while the one for a
  // chosen item is the third argument.
  const std::string clickCallback =
      P::getStringValueInDict_forKey_defalut(style, "__qiro__onclickCallbackId", "");
  // One strong reference shared by both handlers: the plugin lives while the window holds them.
  Ref<NXNativeUI> me = self();
  window->showMenu_clickBlock_doneBlock_dismissBlock(
      menuStoreWithStyle_withMenuItemStyles(style, argAt(args, 1)),
      [me, clickCallback] {
        // The final true keeps the callback usable, so a later click can be answered as well.
        me->toSucessCallback_withJSON_keepCallback(clickCallback, Json::object(), true);
      },
      [me, itemCallback](long index) {
        me->toSucessCallback_withJSON_keepCallback(itemCallback, Json{{g_mvr_string_index, index}},
                                                   true);
      },
      [] {});
}

void NXNativeUI::hideMenu(Ref<NXMethod>) {
  Ref<MVRAppWindow> window = appWindowOf(appContext());
  if (window == nullptr) return;
  window->dismissMenu();
  // The store is cleared too, so the window does not keep the contents of a dismissed menu.
  window->setShowMenuStore(nullptr);
}

std::string NXNativeUI::isTitlebarVisible(Ref<NXMethod>) {
  Ref<MVRAppWindow> window = appWindowOf(appContext());
  // Without a window the title bar counts as not visible.
  return resultWithBool(window != nullptr && !window->isBarHidden());
}

void NXNativeUI::setTitlebarVisible(Ref<NXMethod> method) {
  Ref<MVRAppWindow> window = appWindowOf(appContext());
  if (window == nullptr) return;
  // The default is true, so a call without a usable value shows the bar.
  window->setBarVisble(P::getBoolValue_defalut(argAt(method->getArgumentAtIndex(1), 0), true));
}

std::string NXNativeUI::getTitlebarHeight(Ref<NXMethod>) {
  Ref<MVRAppWindow> window = appWindowOf(appContext());
  if (window == nullptr) return resultWithInt(0);
  // The fraction is dropped, not rounded: a height of 44.5 is reported as 44.
  return resultWithInt(static_cast<long>(std::trunc(window->getBarRect().size.height)));
}
