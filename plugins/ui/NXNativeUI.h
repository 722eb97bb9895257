#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/H5CoreAlertViewControllerDelegate.h"
#include "host/H5QUIToast.h"
#include "host/MVRUIDateTimePickerViewControllerDelegate.h"
#include "host/MVRUIWaitingView.h"
#include "host/NXNativeImageSliderView.h"
#include "host/NXPlugin.h"
#include "host/ZVSANavMenuStore.h"
#include "host/ZVSlidrImageItemDelegate.h"
#include "platform/graphics/CGGeometry.h"
#include "plugins/ui/NXPopTraceInfo.h"
#include "plugins/ui/ZVNXPickerView.h"

class UIView;
class UIViewController;

// Native dialogs for pages: alerts, confirms, prompts and action sheets. The host makes one
// instance per frame and calls an action with one NXMethod, on the main thread; the plugin
// stays there. Each dialog answers its callback once, when the user chooses (a kept callback is
// said so). No action answers an error for bad input: a dialog that cannot be shown is dropped.
// Arguments are read through `argAt`, so a short or missing array reads as absent values.
class NXNativeUI : public NXPlugin,
                   public H5CoreAlertViewControllerDelegate,
                   public MVRUIWaitingViewDelegate,
                   public MVRUIDateTimePickerViewControllerDelegate,
                   public ZVSlidrImageItemDelegate {
  OBJC_CLASS(NXNativeUI, NXPlugin);

  // Also starts hearing `closeWaiting:` from every page of the process.
  Ref<NSObject> initWithWebView_withAppContxt(const Ref<NSObject>& webView,
                                              const Ref<MVRAppContext>& appContext) override;
  // Release: every dialog still open is dismissed with no answer, and no handler fires later.
  ~NXNativeUI() override;

  // [_, [message, callback id, title, button text]] -> {"index": n} once.
  void alert(Ref<NXMethod> method);
  // [_, [message, callback id, title, [buttons]]] or [_, [message, callback id, {title,
  // buttons, verticalAlign}]] -> the chosen button's index once. Top or bottom alignment shows
  // the custom alert; otherwise the alert manager.
  void confirm(Ref<NXMethod> method);
  // [_, [message, callback id, title, placeholder, [buttons]]] -> {"message": text, "index"}
  // once; without buttons "OK" is 0 and "Cancel" 1.
  void prompt(Ref<NXMethod> method);
  // [_, [{title, cancel, buttons, popover}, callback id, page id?]] -> 0 cancel, k for the k-th
  // page button, -1 when `_NativeObj_close:` closes it. Nothing shows (or answers) without a
  // title, a cancel text and buttons.
  void actionSheet(Ref<NXMethod> method);
  // [page id]: closes the sheet opened under that id and answers it -1. No answer of its own.
  void NativeObj_close(Ref<NXMethod> method);

  // [_, [message, options]]: shows a toast; a toast shown earlier hides on its own clock.
  void toast(Ref<NXMethod> method);
  // Hides the last toast shown, if it still shows.
  void closeToast(Ref<NXMethod> method);
  // [page id, [title, options, callback id]]: shows this page's waiting dialog, answered 0 once
  // when it closes. Ignored (and never answered) while one is open.
  void WaitingView(Ref<NXMethod> method);
  // [_, [title]]: a text title replaces the shown one.
  void WaitingView_setTitle(Ref<NXMethod> method);
  // Closes this page's waiting dialog and answers it 0.
  void WaitingView_close(Ref<NXMethod> method);
  // Closes and answers the waiting dialogs of every page before it returns. No answer.
  void closeWaiting(Ref<NXMethod> method);
  void handlCloseWaiting(const Ref<NSObject>& notification);
  void hudWasHidden(const Ref<NSObject>& view) override;
  void onNeedLayout() override;
  Ref<H5QUIToast> curToast() const { return curToast_.lock(); }
  const Ref<MVRUIWaitingView>& waitingView() const { return m_pWaitingView; }

  // [key, [callback id, options]] -> the picked date as "yyyy/MM/dd HH:mm:ss" (device time
  // zone) once, or error -2 when cancelled. Each pick answers its own callback.
  void pickDate(Ref<NXMethod> method);
  // [key, [callback id, {title, is24Hour, __hours, __minutes, popover}]]: as pickDate; the
  // 24-hour form is a count-down wheel of hours and minutes.
  void pickTime(Ref<NXMethod> method);
  // [data, cancel id, confirm id, change id]: the list picker. Cancel (or the backdrop) answers
  // 0, "OK" the selected rows, each turn of a column the rows on the kept change callback.
  // Ignored while a list picker is on screen.
  void showPicker(Ref<NXMethod> method);
  // [data]: new data for the list picker on screen.
  void updatePicker(Ref<NXMethod> method);
  // [style]: on system 13 and later, a later turn of the main queue forces the key window's
  // appearance: "dark" (any letter case) 2, "light" 1, any other text 0 (follow the system).
  void setUiStyle(Ref<NXMethod> method);
  void didSelectDate(const Ref<NSObject>& picker, NSDate date) override;
  void didCancleSelect(const Ref<NSObject>& picker) override;
  // The list picker on screen, if any.
  Ref<ZVNXPickerView> listPicker() const;

  // [_, [images, {current, background, loop, indicator}, long-press callback id]]: a
  // full-screen preview over the application window. No answer of its own; every long press
  // answers the kept callback of the calling page with {"index", "url", "path"}.
  void previewImage(Ref<NXMethod> method);
  // Ends the preview on screen, if one is. No answer.
  void closePreviewImage(Ref<NXMethod> method);
  void longPressForIndex_url_path(long index, const std::string& url,
                                  const std::string& path) override;
  Ref<NXNativeImageSliderView> imageSliderView() const { return imageSliderView_.lock(); }

  // [_, [style {title, badge, __qiro__onclickCallbackId}, [items {title, icon, checked}],
  // item callback id]]: the application window's menu. A click on the menu answers {} on the
  // style's kept callback, a choice {"index": n} on the item's kept callback, as often as they
  // come, until the next menu or `hideMenu:`.
  void showMenu(Ref<NXMethod> method);
  void hideMenu(Ref<NXMethod> method);
  // Synchronous: whether the application window's title bar shows.
  std::string isTitlebarVisible(Ref<NXMethod> method);
  // [_, [visible]]: shows (true, or not a boolean) or hides the title bar. No answer.
  void setTitlebarVisible(Ref<NXMethod> method);
  // Synchronous: the title bar's height in whole points.
  std::string getTitlebarHeight(Ref<NXMethod> method);
  Ref<ZVSANavMenuStore> menuStoreWithStyle_withMenuItemStyles(const Json& style,
                                                              const Json& items) const;

  // Dialog callbacks.
  void alertViewController_clickedButtonAtIndex(const Ref<NSObject>& controller,
                                                long index) override;
  void alertView_didDismissWithButtonIndex(Ref<NSObject> alertView, long index);
  void actionSheet_clickedButtonAtIndex(Ref<NSObject> sheet, long index);
  void promptCallbck_withButtonIndex_withText(const std::string& callbackId, long index,
                                              const std::string& text);
  void onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) override;

  // Element `index` of `array`; null when `array` is not an array or is too short.
  static const Json& argAt(const Json& array, std::size_t index);
  // The value under `key`; null when `dict` is not a dictionary or has no such key.
  static const Json& valueIn(const Json& dict, const char* key);
  // A page text: a string, or a number or boolean as its JSON text; anything else is absent.
  static std::optional<std::string> textOf(const Json& value);

 private:
  Ref<NXNativeUI> self();
  static bool modernDialogs();
  void presentViewController_animated_completion(const Ref<UIViewController>& controller,
                                                 bool animated);
  void showCustomConfirm(const std::optional<std::string>& title,
                         const std::optional<std::string>& message,
                         std::vector<std::string> buttons, long align,
                         const std::string& callbackId);
  void showModernPrompt(const Json& args, const std::string& callbackId);
  void showLegacyPrompt(const Json& args, const std::string& callbackId);
  void showModernSheet(const std::optional<std::string>& title,
                       const std::optional<std::string>& cancel,
                       const std::vector<std::string>& titles, const std::vector<long>& flags,
                       CGRect popover, const std::string& callbackId, const std::string& pageId);
  void showLegacySheet(const std::optional<std::string>& title,
                       const std::optional<std::string>& cancel,
                       const std::vector<std::string>& titles, std::vector<long> flags,
                       const std::optional<std::string>& destructive, const std::string& callbackId,
                       const std::string& pageId);
  Ref<UIView> popoverSourceView() const;
  void tarckObj_withType_withCbid(const Ref<NSObject>& object, long type,
                                  const std::string& callbackId);
  void removeTraceObj(const NSObject* object);
  Ref<NXPopTraceInfo> traceFor(const NSObject* object) const;
  void addNativeObject_UUID_callBackid_type(const Ref<NSObject>& object, const std::string& uuid,
                                            const std::string& callbackId, const std::string& type);
  void dismissTraced();
  Ref<UIView> containerView() const;
  void applyToastOptions(const Ref<H5QUIToast>& toast, const Json& options);
  void closeWaitingView();
  CGRect pickerAnchor(const Json& options) const;
  std::string takePick(const Ref<NSObject>& picker);

  std::map<std::string, std::string> m_pDatePickDic;
  std::map<std::string, Ref<NXPopTraceInfo>> m_pPopTrace;
  struct NativeObj {
    Ref<NSObject> natObj;
    std::string cbid;
    std::string type;
  };
  std::map<std::string, NativeObj> m_NativeObjArray;
  std::map<std::string, std::string> m_previewImgDic;
  WeakRef<NXNativeImageSliderView> imageSliderView_;
  // The page that opened the preview on screen: its long presses answer that page's callback.
  std::string previewWebviewId_;
  Ref<MVRUIWaitingView> m_pWaitingView;
  WeakRef<H5QUIToast> curToast_;
  WeakRef<ZVNXPickerView> pickerView_;
  Ref<NSObject> closeWaitingObserver_;
};

// Posted by `closeWaiting:`; every dialog plugin alive closes its waiting dialog.
extern const char* const NXUICloseWaitingNotificationKey;
