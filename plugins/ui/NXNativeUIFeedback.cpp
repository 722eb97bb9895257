// The dialog plugin's toast and waiting dialog.
#include <algorithm>

#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppWindow.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "host/image/KJMeasurement.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIColorCSS.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/ui/NXNativeUI.h"

namespace {

using Json = nlohmann::ordered_json;

// Shows toasts and a single waiting dialog over the key window, or over the application window's
// container when there is no key window. A toast is set up from the page's options, shown, and
// then held weakly, so closing it does nothing once it is gone. The waiting dialog is held in
// m_pWaitingView, which also marks that one is open: further requests are ignored until
// closeWaitingView clears it. Closing by request and closing reported by the view both answer the
// callback id stored in the view before letting the view go.
std::string lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char may hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The option's text is lowered before any comparison, so a page may write "RichText" and still
// match "richtext".
std::string lowerText(const Json& options, const char* key) {
  return lower(NXPluginParamHelper::getStringValue(NXNativeUI::valueIn(options, key)));
}

// A length against the reference 0: a percentage is 0, an unreadable value is 0.
double iconLength(const Json& value) {
  double length = 0;
  if (KJ_Parse_GetMeasurement(value, &length, 0) < 0) return 0;
  return length;
}

}  // namespace

// Callers must test the result for null, since both the key window and the application window can
// be absent.
Ref<UIView> NXNativeUI::containerView() const {
  if (Ref<UIWindow> key = UIApplication::sharedApplication()->keyWindow()) return key;
  Ref<MVRAppContext> context = appContext();
  if (context == nullptr || context->appWindow() == nullptr) return nullptr;
  return context->appWindow()->containerView();
}

void NXNativeUI::toast(Ref<NXMethod> method) {
  const Json& args = method->getArgumentAtIndex(1);
  const Json& options = argAt(args, 1);
  Ref<UIView> container = containerView();
  if (container == nullptr) return;
  // Only "richtext" gives kind 1. The kind is fixed when the toast is initialised and also decides
  // whether a rich text style is read below.
  const long kind = lowerText(options, g_mvr_string_type) == "richtext" ? 1 : 0;
  auto toast = objc_new<H5QUIToast>()->initWithSuperView_withType(container, kind);
  Ref<MVRCoreAppFrame> frame = JSFrameContext();
  toast->setBaseURL(frame == nullptr ? "" : frame->baseURL());
  if (kind == 1) {
    toast->setRichTextStyle(
        NXPluginParamHelper::getJSONValueInDict_forKey(options, "richTextStyle"));
  }
  toast->setJsContextWebviewId(method->htmlID());
  toast->setLabelText(textOf(argAt(args, 0)).value_or(""));
  applyToastOptions(toast, options);
  toast->show(true);
  // A later toast replaces this one here, so closeToast reaches only the newest.
  curToast_ = toast;
}

// Runs before the toast is shown. A word that matches none of the known ones calls no setter, so
// the toast keeps its own default for that option.
void NXNativeUI::applyToastOptions(const Ref<H5QUIToast>& toast, const Json& options) {
  toast->setImageSize(iconLength(valueIn(options, "iconWidth")),
                      iconLength(valueIn(options, "iconHeight")));
  const std::string icon = NXPluginParamHelper::getStringValue(valueIn(options, g_mvr_string_icon));
  if (!icon.empty()) {
    Ref<MVRCoreAppFrame> frame = JSFrameContext();
    const std::string path = KJPathUtil::h5Path2SysPath_basePath_context(
        icon, frame == nullptr ? "" : frame->baseURL(), appContext());
    // An icon that resolves to an empty path leaves the toast without an image.
    if (!path.empty()) toast->setIconImage(UIImage::imageWithContentsOfFile(path));
  }
  const std::string style = lower(
      NXPluginParamHelper::getStringValue_defalut(valueIn(options, g_mvr_string_style), "block"));
  if (style == "inline") toast->setLayoutMode(1);
  if (lowerText(options, g_mvr_string_duration) == g_mvr_string_long) {
    toast->setAutoHideTime(H5QUIToast::kLongAutoHide);
  }
  const std::string align = lowerText(options, g_mvr_string_align);
  if (align == g_mvr_string_left) toast->setAlignment(H5QUIToast::kLeft);
  if (align == g_mvr_string_right) toast->setAlignment(H5QUIToast::kRight);
  const std::string vertical = lowerText(options, "verticalAlign");
  if (vertical == g_mvr_string_top) toast->setVerticalAlignment(H5QUIToast::kTop);
  if (vertical == g_mvr_string_center) toast->setVerticalAlignment(H5QUIToast::kCenter);
  const std::string background = NXPluginParamHelper::getStringValueInDict_forKey_defalut(
      options, g_mvr_string_background, "");
  if (!background.empty()) toast->setBkColor(UIColorCSS::colorWithCSS(background));
}

void NXNativeUI::closeToast(Ref<NXMethod>) {
  if (Ref<H5QUIToast> toast = curToast_.lock()) toast->hide(false);
}

void NXNativeUI::WaitingView(Ref<NXMethod> method) {
  if (m_pWaitingView != nullptr) return;
  Ref<MVRAppContext> context = appContext();
  // The application window is required even when the key window will hold the dialog, because
  // onNeedLayout takes the dialog's size from the application window's container.
  if (context == nullptr || context->appWindow() == nullptr) return;
  Ref<UIView> container = containerView();
  if (container == nullptr) return;
  const Json& args = method->getArgumentAtIndex(1);
  auto view = objc_new<MVRUIWaitingView>()->initWithView(container);
  view->setWaitingViewDelegate(self());
  view->setJSFrameContext(JSFrameContext());
  view->setAppContext(context);
  const Json& options = argAt(args, 1);
  // The view receives either an object or a null value here, never a text or an array from the
  // page.
  view->setWaitingOptions(options.is_object() ? options : Json());
  view->setDetailsLabelText(NXPluginParamHelper::getStringValue(argAt(args, 0)));
  view->setUUID(NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0)));
  view->setCallBackID(NXPluginParamHelper::getStringValue(argAt(args, 2)));
  view->show(true);
  m_pWaitingView = view;
}

void NXNativeUI::WaitingView_setTitle(Ref<NXMethod> method) {
  const Json& title = argAt(method->getArgumentAtIndex(1), 0);
  // A title that is not text is ignored and the dialog keeps its current label.
  if (m_pWaitingView != nullptr && title.is_string()) {
    m_pWaitingView->setDetailsLabelText(title.get<std::string>());
  }
}

void NXNativeUI::WaitingView_close(Ref<NXMethod>) {
  if (m_pWaitingView == nullptr) return;
  // The callback id lives in the view, so it has to be read before closeWaitingView drops the
  // reference.
  toSucessCallback_withJSON(m_pWaitingView->callBackID(), Json(0));
  closeWaitingView();
}

void NXNativeUI::closeWaiting(Ref<NXMethod>) {
  // The dialog is not touched here: an observer of this notification does the closing.
  NSNotificationCenter::defaultCenter().postNotificationName(NXUICloseWaitingNotificationKey);
}

void NXNativeUI::handlCloseWaiting(const Ref<NSObject>&) {
  // Passing null is fine because WaitingView_close does not read its parameter.
  WaitingView_close(nullptr);
}

void NXNativeUI::hudWasHidden(const Ref<NSObject>& view) {
  // The cast gives null for a null view or one of another type, and such a report is ignored.
  auto waiting = std::dynamic_pointer_cast<MVRUIWaitingView>(view);
  if (waiting == nullptr) return;
  toSucessCallback_withJSON(waiting->callBackID(), Json(0));
  closeWaitingView();
}

void NXNativeUI::closeWaitingView() {
  if (m_pWaitingView == nullptr) return;
  // The delegate is cleared before the view is removed, so that nothing the removal sets off can
  // report back here and answer the same callback twice.
  m_pWaitingView->setWaitingViewDelegate(nullptr);
  m_pWaitingView->removeFromSuperview();
  m_pWaitingView = nullptr;
}

void NXNativeUI::onNeedLayout() {
  Ref<MVRAppContext> context = appContext();
  if (m_pWaitingView == nullptr || context == nullptr || context->appWindow() == nullptr) return;
  Ref<UIView> container = context->appWindow()->containerView();
  if (container == nullptr) return;
  // The frame is set first, then the contents are laid out within the same bounds.
  m_pWaitingView->setFrame(container->bounds());
  m_pWaitingView->autoLayout(container->bounds());
}
