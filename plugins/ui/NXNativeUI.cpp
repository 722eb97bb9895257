/*
 * Turns page requests into native alerts, confirms, prompts and action sheets, and sends the
 * user's choice back on the page's callback id. An action reads its JSON arguments, then takes the
 * shared alert manager, a modern controller or an old-style view, depending on the request and the
 * system version. Dialogs that report through a delegate are recorded in `m_pPopTrace` under a key
 * made from the dialog object; the delegate method finds the record, answers and erases it. Sheets
 * opened with a page id are also kept in `m_NativeObjArray`, so the page can close them itself.
 * The destructor dismisses whatever is still recorded.
 */
#include "plugins/ui/NXNativeUI.h"

#include <algorithm>

#include "host/H5CoreAlertViewController.h"
#include "host/KJDeviceOSInfo.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppWindow.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVCoreAlertManager.h"
#include "host/ZVLocalizable.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIPopoverPresentationController.h"

// Selector strings are the lookup names and need not equal the C++ names, as `_NativeObj_close:`
// shows. Entries added with `action` take an NXMethod from a page; those added with `method` are
// callbacks with their own parameter lists.
OBJC_IMPLEMENT(NXNativeUI) {
  builder.action<&NXNativeUI::alert>("alert:")
      .action<&NXNativeUI::confirm>("confirm:")
      .action<&NXNativeUI::prompt>("prompt:")
      .action<&NXNativeUI::actionSheet>("actionSheet:")
      .action<&NXNativeUI::NativeObj_close>("_NativeObj_close:")
      .action<&NXNativeUI::toast>("toast:")
      .action<&NXNativeUI::closeToast>("closeToast:")
      .action<&NXNativeUI::WaitingView>("WaitingView:")
      .action<&NXNativeUI::WaitingView_setTitle>("WaitingView_setTitle:")
      .action<&NXNativeUI::WaitingView_close>("WaitingView_close:")
      .action<&NXNativeUI::closeWaiting>("closeWaiting:")
      .method<&NXNativeUI::handlCloseWaiting>("handlCloseWaiting:")
      .method<&NXNativeUI::hudWasHidden>("hudWasHidden:")
      .action<&NXNativeUI::pickDate>("pickDate:")
      .action<&NXNativeUI::pickTime>("pickTime:")
      .action<&NXNativeUI::showPicker>("showPicker:")
      .action<&NXNativeUI::updatePicker>("updatePicker:")
      .action<&NXNativeUI::setUiStyle>("setUiStyle:")
      .action<&NXNativeUI::previewImage>("previewImage:")
      .action<&NXNativeUI::closePreviewImage>("closePreviewImage:")
      .method<&NXNativeUI::longPressForIndex_url_path>("longPressForIndex:url:path:")
      .action<&NXNativeUI::showMenu>("showMenu:")
      .action<&NXNativeUI::hideMenu>("hideMenu:")
      .action<&NXNativeUI::isTitlebarVisible>("isTitlebarVisible:")
      .action<&NXNativeUI::setTitlebarVisible>("setTitlebarVisible:")
      .action<&NXNativeUI::getTitlebarHeight>("getTitlebarHeight:")
      .method<&NXNativeUI::alertView_didDismissWithButtonIndex>(
          "alertView:didDismissWithButtonIndex:")
      .method<&NXNativeUI::actionSheet_clickedButtonAtIndex>("actionSheet:clickedButtonAtIndex:")
      .method<&NXNativeUI::promptCallbck_withButtonIndex_withText>(
          "promptCallbck:withButtonIndex:withText:")
      .adopts("H5CoreAlertViewControllerDelegate")
      .adopts("UIActionSheetDelegate")
      .adopts("MVRUIWaitingViewDelegate")
      .adopts("MVRUIDateTimePickerViewControllerDelegate")
      .adopts("ZVSlidrImageItemDelegate");
}

namespace {

using Json = nlohmann::ordered_json;
using Text = std::optional<std::string>;

// The kind stored in a trace record decides which delegate branch may answer it and which slot
// holds the dialog: 3 and 4 use `alertView`, 5 and 6 use `actionSheet`. `dismissTraced` relies on
// that split, so a new kind must be added there too.
constexpr long kKindCustomAlert = 3;
constexpr long kKindLegacyPrompt = 4;
constexpr long kKindLegacySheet = 5;
constexpr long kKindSheetController = 6;
// Marks "the page gave no usable rectangle". `popoverRect` rejects sizes of zero or less, so a
// height of -1 cannot come from a page and `showModernSheet` can test for it.
constexpr CGRect kNoPopover{{0, 0}, {-1, -1}};
// Tag kept with a native object; `NativeObj_close` answers -1 only for entries carrying it.
const char* const kActionSheetType = "actionsheet";

std::string localized(const char* key) {
  return ZVLocalizable::userLocalizedStringForKey(key);
}

// The order is part of the answer: the page receives the index, so "OK" must stay 0 and "Cancel"
// 1.
std::vector<std::string> okCancel() {
  return {localized("OK"), localized("Cancel")};
}

// Button texts in page order; a value that is not a text keeps its slot untitled so the
// indexes the page counts on still hold.
std::vector<std::string> buttonTexts(const Json& list) {
  std::vector<std::string> texts;
  // Anything but an array gives an empty list, which confirm and prompt take as a request for the
  // default buttons.
  if (!list.is_array()) return texts;
  // For example `["Yes", null, 5]` becomes "Yes", "" and "5", so the third button still answers as
  // index 2.
  for (const Json& item : list) texts.push_back(NXNativeUI::textOf(item).value_or(""));
  return texts;
}

bool isDestructive(const Json& button) {
  std::string style = NXPluginParamHelper::getStringValueInDict_forKey(button, g_mvr_string_style);
  // Lower-casing makes "Destructive" match as well. The lambda takes `unsigned char` because
  // `std::tolower` is undefined for negative values, which a plain `char` can hold for non-ASCII
  // bytes.
  std::transform(style.begin(), style.end(), style.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return style == "destructive";
}

// The rectangle is taken whole or not at all: a missing side reads as 0, so a popover with only
// left, top and width loses its position too and falls back to `kNoPopover`.
CGRect popoverRect(const Json& options) {
  const Json& popover =
      NXPluginParamHelper::getJSONValueInDict_forKey(options, g_mvr_string_popover);
  if (!popover.is_object()) return kNoPopover;
  auto read = [&popover](const char* key) {
    // Passing through `float` rounds the page's number to single precision before it is widened
    // again for CGRect.
    return static_cast<double>(static_cast<float>(
        NXPluginParamHelper::getFloatValueInDict_forKey_defalut(popover, key, 0)));
  };
  const CGRect rect = CGRectMake(read(g_mvr_string_left), read(g_mvr_string_top),
                                 read(g_mvr_string_width), read(g_mvr_string_height));
  return rect.size.width <= 0 || rect.size.height <= 0 ? kNoPopover : rect;
}

}  // namespace

const char* const NXUICloseWaitingNotificationKey = "NXUICloseWaitingNotificationKey";

// The instance must already be owned by a Ref, since `self()` depends on it. The observer is added
// only after the base class has succeeded, and its block holds the plugin weakly: a strong hold
// would keep the plugin alive through the notification center, and the destructor that removes the
// observer would never run.
Ref<NSObject> NXNativeUI::initWithWebView_withAppContxt(const Ref<NSObject>& webView,
                                                        const Ref<MVRAppContext>& appContext) {
  Ref<NSObject> made = NXPlugin::initWithWebView_withAppContxt(webView, appContext);
  if (made == nullptr) return nullptr;
  WeakRef<NXNativeUI> weak = self();
  closeWaitingObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
      NXUICloseWaitingNotificationKey, nullptr, [weak](const Ref<NSNotification>& note) {
        if (Ref<NXNativeUI> me = weak.lock()) me->handlCloseWaiting(note);
      });
  return made;
}

// By now weak references to the plugin no longer lock, so handlers still held by dialogs do
// nothing. For the same reason nothing called from here may use `self()`, which would throw.
NXNativeUI::~NXNativeUI() {
  if (Ref<ZVNXPickerView> picker = pickerView_.lock()) picker->dismissSilently();
  closeWaitingView();
  if (closeWaitingObserver_ != nullptr) {
    NSNotificationCenter::defaultCenter().removeObserver(closeWaitingObserver_);
  }
  m_pDatePickDic.clear();
  // Must come before the map is cleared, because it walks the records to find the open dialogs.
  dismissTraced();
  m_pPopTrace.clear();
  m_previewImgDic.clear();
}

// Returns a reference into `dict`, or to one shared null value, so the result must not outlive
// `dict`. A key that holds an explicit null reads the same as a missing key.
const Json& NXNativeUI::valueIn(const Json& dict, const char* key) {
  static const Json none;
  if (!dict.is_object()) return none;
  auto found = dict.find(key);
  return found == dict.end() ? none : *found;
}

const Json& NXNativeUI::argAt(const Json& array, std::size_t index) {
  static const Json none;
  // The bounds test has to come first, as the const `operator[]` does not check the index. Both
  // branches are const lvalues, so a reference is returned and no element is copied.
  return array.is_array() && index < array.size() ? array[index] : none;
}

// Absent and empty are different results: a caller's `value_or` default replaces only an absent
// text, while "" is kept. Numbers and booleans use their JSON form, so 5 gives "5" and true gives
// "true".
std::optional<std::string> NXNativeUI::textOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number() || value.is_boolean()) return value.dump();
  return std::nullopt;
}

// Throws `std::bad_weak_ref` when no Ref owns the object, which rules out constructors and the
// destructor.
Ref<NXNativeUI> NXNativeUI::self() {
  return std::static_pointer_cast<NXNativeUI>(shared_from_this());
}

// Chooses between UIAlertController and the older UIAlertView and UIActionSheet for prompts and
// sheets. The two sides number and record their buttons differently, so each has its own show
// method.
bool NXNativeUI::modernDialogs() {
  return KJDeviceOSInfo::systemVersion() >= 3;
}

void NXNativeUI::presentViewController_animated_completion(const Ref<UIViewController>& controller,
                                                           bool animated) {
  Ref<UIViewController> presenter = UIViewController::currentShowingViewController();
  if (presenter != nullptr)
    presenter->presentViewController_animated_completion(controller, animated, nullptr);
}

// Once the frame is closing, neither it nor its context may be used; `popoverSourceView` therefore
// checks both for null.
void NXNativeUI::onAppFrameWillClose(const Ref<MVRCoreAppFrame>&) {
  setJSFrameContext(nullptr);
  setAppContext(nullptr);
}

// ---- alert and confirm ----

void NXNativeUI::alert(Ref<NXMethod> method) {
  const Json& args = method->getArgumentAtIndex(1);
  const Text message = textOf(argAt(args, 0));
  const std::string callbackId = NXPluginParamHelper::getStringValue(argAt(args, 1));
  const Text title = textOf(argAt(args, 2));
  // The default applies only when the text is absent; an empty string from the page is passed on
  // as it is.
  const std::string button = textOf(argAt(args, 3)).value_or(localized("OK"));
  WeakRef<NXNativeUI> weak = self();
  ZVCoreAlertManager::sharedInstance()->showAlertWithTitle_withContent_withButtons_withClickBlock(
      title.value_or(""), message, {button}, [weak, callbackId](unsigned long index) {
        if (Ref<NXNativeUI> me = weak.lock()) {
          // The double braces build an object, so alert answers `{"index": 0}`, whereas confirm
          // answers a bare number. Pages depend on the difference.
          me->toSucessCallback_withJSON(callbackId, Json{{"index", index}});
        }
      });
}

void NXNativeUI::confirm(Ref<NXMethod> method) {
  const Json& args = method->getArgumentAtIndex(1);
  const Text message = textOf(argAt(args, 0));
  const std::string callbackId = NXPluginParamHelper::getStringValue(argAt(args, 1));
  const Json& third = argAt(args, 2);
  Text title;
  Json buttons;
  long align = 0;
  // Two call forms share this action. An object carries title, buttons and alignment together;
  // otherwise the third argument is the title and the fourth the button list, and alignment stays
  // 0.
  if (third.is_object()) {
    title = textOf(valueIn(third, g_mvr_string_title));
    buttons = valueIn(third, "buttons");
    align = NXPluginParamHelper::getEnumValue_inMap_defautValue(
        valueIn(third, "verticalAlign"),
        Json{{g_mvr_string_center, 0}, {g_mvr_string_top, 1}, {g_mvr_string_bottom, 2}}, 0);
  } else {
    title = textOf(third);
    buttons = argAt(args, 3);
  }
  std::vector<std::string> texts = buttonTexts(buttons);
  if (texts.empty()) texts = okCancel();
  // Alignment 1 is top and 2 is bottom. For example `{"title": "Sure?", "verticalAlign":
  // "bottom"}` gives 2 and the default two buttons, and goes to the custom alert; center or an
  // unknown word gives 0 and goes on to the alert manager.
  if (align == 1 || align == 2) return showCustomConfirm(title, message, texts, align, callbackId);
  WeakRef<NXNativeUI> weak = self();
  ZVCoreAlertManager::sharedInstance()->showAlertWithTitle_withContent_withButtons_withClickBlock(
      title.value_or(""), message, texts, [weak, callbackId](unsigned long index) {
        if (Ref<NXNativeUI> me = weak.lock()) {
          // Parentheses matter here: `Json{...}` with braces would wrap the number in an array.
          me->toSucessCallback_withJSON(callbackId, Json(static_cast<long>(index)));
        }
      });
}

// The custom alert answers through its delegate, not a block, so the callback id has to be kept in
// a trace record. `alertView_didDismissWithButtonIndex` finds it there and does not answer without
// it.
void NXNativeUI::showCustomConfirm(const Text& title, const Text& message,
                                   std::vector<std::string> buttons, long align,
                                   const std::string& callbackId) {
  auto controller =
      objc_new<H5CoreAlertViewController>()
          ->initWithTitle_withContent_withButtons_withVerticalAlign(title, message, buttons, align);
  controller->setDelegate(self());
  // The over-full-screen style leaves the page's views in place behind the alert instead of
  // removing them.
  if (modernDialogs()) controller->setModalPresentationStyle(UIModalPresentationOverFullScreen);
  presentViewController_animated_completion(controller, false);
  auto info = NXPopTraceInfo::infoWithType_cb(kKindCustomAlert, callbackId);
  info->setAlertView(controller);
  m_pPopTrace[NXPopTraceInfo::getObjectKey(controller.get())] = info;
}

// Forwards so that custom alerts and old alert views share one place that looks up, answers and
// erases the record.
void NXNativeUI::alertViewController_clickedButtonAtIndex(const Ref<NSObject>& controller,
                                                          long index) {
  alertView_didDismissWithButtonIndex(controller, index);
}

void NXNativeUI::alertView_didDismissWithButtonIndex(Ref<NSObject> alertView, long index) {
  if (alertView == nullptr) return;
  auto custom = std::dynamic_pointer_cast<H5CoreAlertViewController>(alertView);
  auto legacy = std::dynamic_pointer_cast<UIAlertView>(alertView);
  // The delegate is cleared before anything else, so the dialog cannot report to the plugin again
  // while its answer is being handled.
  if (custom != nullptr) custom->setDelegate(nullptr);
  if (legacy != nullptr) legacy->setDelegate(nullptr);
  // The local Ref keeps the record valid while the callback runs and after the map entry is
  // erased. No record means the dialog is already finished, and nothing is answered.
  Ref<NXPopTraceInfo> info = traceFor(alertView.get());
  if (info == nullptr) return;
  if (!info->JSCbID().empty() && info->type() == kKindCustomAlert) {
    toSucessCallback_withJSON(info->JSCbID(), Json(index));
    if (custom != nullptr) custom->dismissViewControllerAnimated_completion(false, nullptr);
  } else if (!info->JSCbID().empty() && info->type() == kKindLegacyPrompt && legacy != nullptr) {
    Ref<UITextField> field = legacy->textFieldAtIndex(0);
    promptCallbck_withButtonIndex_withText(info->JSCbID(), index,
                                           field == nullptr ? "" : field->text());
  }
  // Erasing the record is what limits a dialog to one answer: a later report for the same object
  // stops at the lookup above.
  removeTraceObj(alertView.get());
}

// ---- prompt ----

void NXNativeUI::prompt(Ref<NXMethod> method) {
  const Json& args = method->getArgumentAtIndex(1);
  const std::string callbackId = NXPluginParamHelper::getStringValue(argAt(args, 1));
  if (modernDialogs()) return showModernPrompt(args, callbackId);
  showLegacyPrompt(args, callbackId);
}

// No trace record is made here, because each button's handler carries the callback id, its index
// and the text field. `dismissTraced` does not need one either: the handlers own the plugin, so it
// cannot be destroyed while they exist.
void NXNativeUI::showModernPrompt(const Json& args, const std::string& callbackId) {
  auto controller = UIAlertController::alertControllerWithTitle_message_preferredStyle(
      textOf(argAt(args, 2)).value_or(""), textOf(argAt(args, 0)).value_or(""),
      UIAlertControllerStyleAlert);
  const Text placeholder = textOf(argAt(args, 3));
  // `placeholder` is captured by reference, so this handler must run before the function returns.
  controller->addTextFieldWithConfigurationHandler([&placeholder](const Ref<UITextField>& field) {
    if (placeholder) field->setPlaceholder(*placeholder);
  });
  // The handlers hold the plugin: an open prompt keeps it alive until it is answered.
  Ref<NXNativeUI> me = self();
  // `front()` needs the field added just above; on an empty list it would be undefined.
  Ref<UITextField> field = controller->textFields().front();
  auto add = [&](const std::string& title, UIAlertActionStyle style) {
    // The count of actions already added is the new button's index: the first gets 0, the next 1.
    // The handler captures the field and not the controller, since a controller owns its actions
    // and would otherwise keep itself alive.
    const long index = static_cast<long>(controller->actions().size());
    controller->addAction(UIAlertAction::actionWithTitle_style_handler(
        title, style, [me, field, index, callbackId](const Ref<UIAlertAction>&) {
          me->promptCallbck_withButtonIndex_withText(callbackId, index, field->text());
        }));
  };
  const std::vector<std::string> buttons = buttonTexts(argAt(args, 4));
  for (const std::string& title : buttons) add(title, UIAlertActionStyleDefault);
  if (buttons.empty()) {
    add(localized("OK"), UIAlertActionStyleDefault);
    add(localized("Cancel"), UIAlertActionStyleCancel);
  }
  presentViewController_animated_completion(controller, true);
}

void NXNativeUI::showLegacyPrompt(const Json& args, const std::string& callbackId) {
  auto view =
      objc_new<UIAlertView>()->initWithTitle_message_delegate_cancelButtonTitle_otherButtonTitles(
          textOf(argAt(args, 2)).value_or(""), textOf(argAt(args, 0)).value_or(""), self(), "", {});
  // The style has to be set before the field is fetched; an alert view in the default style has no
  // text field at index 0.
  view->setAlertViewStyle(UIAlertViewStylePlainTextInput);
  if (const Text placeholder = textOf(argAt(args, 3))) {
    view->textFieldAtIndex(0)->setPlaceholder(*placeholder);
  }
  std::vector<std::string> buttons = buttonTexts(argAt(args, 4));
  if (buttons.empty()) buttons = okCancel();
  // Buttons are added in page order, because the index reported to the delegate goes to the page
  // unchanged.
  for (const std::string& title : buttons) view->addButtonWithTitle(title);
  view->show();
  auto info = NXPopTraceInfo::infoWithType_cb(kKindLegacyPrompt, callbackId);
  info->setAlertView(view);
  m_pPopTrace[NXPopTraceInfo::getObjectKey(view.get())] = info;
}

// Both prompt forms end here, so their answers look alike: typing "Bob" and pressing the second
// button gives "Bob" as the message and 1 as the index.
void NXNativeUI::promptCallbck_withButtonIndex_withText(const std::string& callbackId, long index,
                                                        const std::string& text) {
  toSucessCallback_withJSON(callbackId, Json{{g_mvr_string_message, text}, {"index", index}});
}

// ---- action sheet ----

void NXNativeUI::actionSheet(Ref<NXMethod> method) {
  const Json& args = method->getArgumentAtIndex(1);
  const Json& options = argAt(args, 0);
  const std::string callbackId = NXPluginParamHelper::getStringValue(argAt(args, 1));
  const std::string pageId = NXPluginParamHelper::getStringValue(argAt(args, 2));
  const Text title = textOf(valueIn(options, g_mvr_string_title));
  Text cancel = textOf(valueIn(options, g_mvr_string_cancel));
  // Cancel has three states: absent means no cancel button, empty means a button with the
  // localized label, and any other text is the label itself.
  if (cancel && cancel->empty()) cancel = localized("Cancel");

  const bool modern = modernDialogs();
  // `flags` has one entry per page button, 1 for destructive. `titles` matches it on modern
  // systems but leaves out the destructive button on old ones. For buttons A, Delete
  // (destructive), B the flags are 0, 1, 0 both ways; the titles are A, Delete, B on modern
  // systems, and A, B with `destructive` set to Delete on old ones.
  std::vector<std::string> titles;
  std::vector<long> flags;
  Text destructive;
  const Json& buttons = valueIn(options, "buttons");
  // A value that is not an array reads as no buttons. The conditional produces a temporary copy,
  // which the range-for keeps alive for the whole loop.
  for (const Json& button : buttons.is_array() ? buttons : Json::array()) {
    const std::string text = textOf(valueIn(button, g_mvr_string_title)).value_or("");
    const bool marked = isDestructive(button);
    // The old sheet has room for one destructive button, shown first.
    if (marked && !modern && !destructive) {
      destructive = text;
      flags.push_back(1);
    } else {
      titles.push_back(text);
      // On an old system a second destructive button becomes an ordinary one with flag 0, so at
      // most one 1 is stored and the click handler can find the position by searching for it.
      flags.push_back(marked && modern ? 1 : 0);
    }
  }
  // `flags` is tested rather than `titles`, because a lone destructive button on an old system
  // appears only in `flags`.
  if (flags.empty() && !cancel && !title) return;
  if (modern) {
    return showModernSheet(title, cancel, titles, flags, popoverRect(options), callbackId, pageId);
  }
  showLegacySheet(title, cancel, titles, flags, destructive, callbackId, pageId);
}

void NXNativeUI::showModernSheet(const Text& title, const Text& cancel,
                                 const std::vector<std::string>& titles,
                                 const std::vector<long>& flags, CGRect popover,
                                 const std::string& callbackId, const std::string& pageId) {
  auto sheet = UIAlertController::alertControllerWithTitle_message_preferredStyle(
      title.value_or(""), "", UIAlertControllerStyleActionSheet);
  // The handlers erase the record by this key. Capturing the sheet instead would make it own
  // itself through its actions.
  const std::string key = NXPopTraceInfo::getObjectKey(sheet.get());
  WeakRef<NXNativeUI> weak = self();
  // The outer call fixes a button's answer and returns the handler that sends it. The plugin is
  // held weakly, so an open sheet does not prolong its life.
  auto answer = [weak, callbackId, key](long value) {
    return [weak, callbackId, key, value](const Ref<UIAlertAction>&) {
      Ref<NXNativeUI> me = weak.lock();
      if (me == nullptr) return;
      me->toSucessCallback_withJSON(callbackId, Json(value));
      me->m_pPopTrace.erase(key);
    };
  };
  if (cancel) {
    sheet->addAction(
        UIAlertAction::actionWithTitle_style_handler(*cancel, UIAlertActionStyleCancel, answer(0)));
  }
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const UIAlertActionStyle style =
        flags[i] == 1 ? UIAlertActionStyleDestructive : UIAlertActionStyleDefault;
    // Page buttons answer from 1 because 0 belongs to cancel: the button at `i` = 1 answers 2.
    // `flags[i]` is in range because the modern path of `actionSheet` fills both lists together.
    sheet->addAction(UIAlertAction::actionWithTitle_style_handler(
        titles[i], style, answer(static_cast<long>(i) + 1)));
  }
  // Where UIKit shows the sheet as a popover, it needs an anchor before presentation, or
  // presenting raises an exception.
  if (Ref<UIPopoverPresentationController> presenter = sheet->popoverPresentationController()) {
    Ref<UIView> source = popoverSourceView();
    presenter->setSourceView(source);
    // Without a page rectangle the arrow points at the middle of the source's bottom edge: bounds
    // of 320 by 480 at the origin give a 1 by 1 rectangle at (160, 480).
    if (popover.size.height == -1 && source != nullptr) {
      const CGRect bounds = source->bounds();
      popover = CGRectMake(CGRectGetMidX(bounds), CGRectGetMaxY(bounds), 1, 1);
    }
    presenter->setSourceRect(popover);
    presenter->setPermittedArrowDirections(UIPopoverArrowDirectionAny);
  }
  presentViewController_animated_completion(sheet, true);
  tarckObj_withType_withCbid(sheet, kKindSheetController, callbackId);
  addNativeObject_UUID_callBackid_type(sheet, pageId, callbackId, kActionSheetType);
}

// The order on screen is the destructive button if there is one, then the other titles, then
// cancel. `actionSheet_clickedButtonAtIndex` decodes clicks from this layout, so the two must
// change together.
void NXNativeUI::showLegacySheet(const Text& title, const Text& cancel,
                                 const std::vector<std::string>& titles, std::vector<long> flags,
                                 const Text& destructive, const std::string& callbackId,
                                 const std::string& pageId) {
  auto sheet =
      objc_new<UIActionSheet>()
          ->initWithTitle_delegate_cancelButtonTitle_destructiveButtonTitle_otherButtonTitles(
              title.value_or(""), self(), "", destructive.value_or(""), {});
  for (const std::string& text : titles) sheet->addButtonWithTitle(text);
  if (cancel) sheet->setCancelButtonIndex(sheet->addButtonWithTitle(*cancel));
  sheet->showInView(JSFrameContext());
  tarckObj_withType_withCbid(sheet, kKindLegacySheet, callbackId);
  // The record was inserted on the line above, so the lookup cannot return null. The flags are
  // kept because the sheet itself no longer knows where the page had placed the destructive
  // button.
  traceFor(sheet.get())->setButtonIndexs(std::move(flags));
  addNativeObject_UUID_callBackid_type(sheet, pageId, callbackId, kActionSheetType);
}

Ref<UIView> NXNativeUI::popoverSourceView() const {
  Ref<MVRCoreAppFrame> frame = JSFrameContext();
  // A frame without a superview is not in any view hierarchy and cannot anchor a popover, so the
  // window's top page is tried next, then its container view.
  if (frame != nullptr && frame->superview() != nullptr) return frame;
  Ref<MVRAppContext> context = appContext();
  if (context == nullptr || context->appWindow() == nullptr) return nullptr;
  if (Ref<MVRCoreAppFrame> top = context->appWindow()->getTopWebview()) return top;
  return context->appWindow()->containerView();
}

void NXNativeUI::actionSheet_clickedButtonAtIndex(Ref<NSObject> object, long clicked) {
  auto sheet = std::dynamic_pointer_cast<UIActionSheet>(object);
  if (sheet == nullptr) return;
  sheet->setDelegate(nullptr);
  Ref<NXPopTraceInfo> info = traceFor(sheet.get());
  if (info == nullptr) return;
  if (!info->JSCbID().empty() && info->type() == kKindLegacySheet) {
    const std::vector<long>& flags = info->buttonIndexs();
    const auto first = std::find(flags.begin(), flags.end(), 1);
    // `d` is the destructive button's zero-based place in the page's list, or 0 when there is
    // none.
    const long d = first == flags.end() ? 0 : static_cast<long>(first - flags.begin());
    const bool hasDestructive = sheet->destructiveButtonIndex() >= 0;
    const long cancelIndex = sheet->cancelButtonIndex();
    long answer = 0;
    if (clicked == cancelIndex) {
      answer = 0;
    } else if (clicked == sheet->destructiveButtonIndex()) {
      answer = d + 1;
    } else {
      // Turns the screen index into the page's number. For A, Delete (destructive), B with cancel,
      // the screen shows Delete 0, A 1, B 2, Cancel 3. Clicking A gives c = 0, below d = 1, so 1;
      // B gives c = 1, so 1 + 2 = 3; Delete gives d + 1 = 2. Without a destructive button the
      // result is c + 1.
      long c = clicked - (hasDestructive ? 1 : 0);
      // A cancel button that is not last is counted as standing before the page buttons.
      // `showLegacySheet` adds cancel last, so its sheets skip this step.
      if (cancelIndex >= 0 && cancelIndex != sheet->numberOfButtons() - 1) --c;
      answer = c < d ? c + 1 : c + (hasDestructive ? 2 : 1);
    }
    toSucessCallback_withJSON(info->JSCbID(), Json(answer));
  }
  removeTraceObj(sheet.get());
}

// ---- records ----

void NXNativeUI::tarckObj_withType_withCbid(const Ref<NSObject>& object, long type,
                                            const std::string& callbackId) {
  // Serves the two sheet kinds only, as it fills the `actionSheet` slot; alert kinds build their
  // records where they are shown.
  auto info = NXPopTraceInfo::infoWithType_cb(type, callbackId);
  info->setActionSheet(object);
  m_pPopTrace[NXPopTraceInfo::getObjectKey(object.get())] = info;
}

void NXNativeUI::removeTraceObj(const NSObject* object) {
  m_pPopTrace.erase(NXPopTraceInfo::getObjectKey(object));
}

Ref<NXPopTraceInfo> NXNativeUI::traceFor(const NSObject* object) const {
  auto found = m_pPopTrace.find(NXPopTraceInfo::getObjectKey(object));
  return found == m_pPopTrace.end() ? nullptr : found->second;
}

void NXNativeUI::addNativeObject_UUID_callBackid_type(const Ref<NSObject>& object,
                                                      const std::string& uuid,
                                                      const std::string& callbackId,
                                                      const std::string& type) {
  // Without a page id the page has no name by which to close the object. Reusing an id replaces
  // the entry, so it then refers to the newest object.
  if (uuid.empty()) return;
  m_NativeObjArray[uuid] = NativeObj{object, callbackId, type};
}

void NXNativeUI::NativeObj_close(Ref<NXMethod> method) {
  // The id is argument 0 itself, unlike the dialog actions, which read an array from argument 1.
  const Json& id = method->getArgumentAtIndex(0);
  if (!id.is_string()) return;
  auto found = m_NativeObjArray.find(id.get<std::string>());
  if (found == m_NativeObjArray.end()) return;
  // Copied so that the object and callback id stay valid whatever happens to the map during
  // dismissal and the answer. The final erase goes by key, not by this iterator, for the same
  // reason.
  const NativeObj entry = found->second;
  if (auto legacy = std::dynamic_pointer_cast<UIActionSheet>(entry.natObj)) {
    legacy->dismissWithClickedButtonIndex_animated(-1, true);
  } else if (auto controller = std::dynamic_pointer_cast<UIAlertController>(entry.natObj)) {
    // Dismissing a UIAlertController from code runs none of its action handlers, so the page hears
    // of the closing through the -1 sent below.
    controller->dismissViewControllerAnimated_completion(true, nullptr);
  }
  if (entry.type == kActionSheetType) toSucessCallback_withJSON(entry.cbid, Json(-1));
  m_NativeObjArray.erase(id.get<std::string>());
}

// Release: open dialogs go away with no answer; their handlers find the plugin gone.
void NXNativeUI::dismissTraced() {
  for (const auto& [key, info] : m_pPopTrace) {
    // The record's kind tells which slot was filled when the dialog was shown.
    Ref<NSObject> dialog = info->type() == kKindCustomAlert || info->type() == kKindLegacyPrompt
                               ? info->alertView()
                               : info->actionSheet();
    if (auto sheet = std::dynamic_pointer_cast<UIActionSheet>(dialog)) {
      // Delegates are cleared before dismissal in these branches, so a dialog cannot call back
      // into a plugin being destroyed or erase records while this loop walks the map.
      sheet->setDelegate(nullptr);
      if (info->type() == kKindLegacySheet) sheet->dismissWithClickedButtonIndex_animated(0, false);
    } else if (auto custom = std::dynamic_pointer_cast<H5CoreAlertViewController>(dialog)) {
      custom->setDelegate(nullptr);
      custom->dismissViewControllerAnimated_completion(false, nullptr);
    } else if (auto controller = std::dynamic_pointer_cast<UIAlertController>(dialog)) {
      controller->dismissViewControllerAnimated_completion(false, nullptr);
    } else if (auto view = std::dynamic_pointer_cast<UIAlertView>(dialog)) {
      // An old prompt left up would hold itself on screen with no one to answer.
      view->setDelegate(nullptr);
      view->dismissWithClickedButtonIndex_animated(-1, false);
    }
  }
}
