/*
 * Answers pages' calls about native views: it finds or creates a view in the application window's
 * registry, then turns the call's positional arguments into operations on that view. Items to draw
 * pass through one dispatcher, which resolves image sources and font files before the view sees
 * them. The id of a page travels with the items, so that input fields know which page they belong
 * to. Calls that name an unknown view do nothing or answer null or false, and nothing works
 * without a living application context and window.
 */
#include "plugins/ui/NXNativeObj.h"

#include "host/H5CoreTool.h"
#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppWindow.h"
#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRStrings.h"
#include "host/NXNativeImageSliderView.h"
#include "host/NXNativeNavigationbar.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSUUID.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSString.h"

OBJC_IMPLEMENT(NXNativeObj) {
  // The strings are the names the methods are registered under and may differ from the C++ ones,
  // as "__getNativeViewById:" does. `action` is used for methods that take one NXMethod, `method`
  // for those with other arguments.
  builder.action<&NXNativeObj::View>("View:")
      .action<&NXNativeObj::crateSubNViews>("crateSubNViews:")
      .action<&NXNativeObj::updateSubNViews>("updateSubNViews:")
      .action<&NXNativeObj::Navigationbar>("Navigationbar:")
      .action<&NXNativeObj::setImages>("setImages:")
      .action<&NXNativeObj::addImages>("addImages:")
      .action<&NXNativeObj::currentImageIndex>("currentImageIndex:")
      .action<&NXNativeObj::show>("show:")
      .action<&NXNativeObj::hide>("hide:")
      .action<&NXNativeObj::view_close>("view_close:")
      .action<&NXNativeObj::setStyle>("setStyle:")
      .action<&NXNativeObj::isVisible>("isVisible:")
      .action<&NXNativeObj::getViewById>("getViewById:")
      .action<&NXNativeObj::view_reset>("view_reset:")
      .action<&NXNativeObj::view_restore>("view_restore:")
      .action<&NXNativeObj::view_draw>("view_draw:")
      .action<&NXNativeObj::drawText>("drawText:")
      .action<&NXNativeObj::drawRichText>("drawRichText:")
      .action<&NXNativeObj::view_drawRect>("view_drawRect:")
      .action<&NXNativeObj::drawBitmap>("drawBitmap:")
      .action<&NXNativeObj::view_clearRect>("view_clearRect:")
      .action<&NXNativeObj::drawInput>("drawInput:")
      .action<&NXNativeObj::getInputFocusById>("getInputFocusById:")
      .action<&NXNativeObj::setInputFocusById>("setInputFocusById:")
      .action<&NXNativeObj::getInputValueById>("getInputValueById:")
      .action<&NXNativeObj::addEventListener>("addEventListener:")
      .action<&NXNativeObj::setEventListener>("setEventListener:")
      .action<&NXNativeObj::interceptTouchEvent>("interceptTouchEvent:")
      .action<&NXNativeObj::setTouchEventRect>("setTouchEventRect:")
      .action<&NXNativeObj::updateFromHtml>("updateFromHtml:")
      .action<&NXNativeObj::view_animate>("view_animate:")
      .action<&NXNativeObj::startAnimation>("startAnimation:")
      .action<&NXNativeObj::clearAnimation>("clearAnimation:")
      .method<&NXNativeObj::drag_view_doAction>("drag_view:doAction:")
      .action<&NXNativeObj::Bitmap>("Bitmap:")
      .action<&NXNativeObj::load>("load:")
      .action<&NXNativeObj::loadBase64Data>("loadBase64Data:")
      .action<&NXNativeObj::save>("save:")
      .action<&NXNativeObj::captureWebview>("captureWebview:")
      .action<&NXNativeObj::toBase64Data>("toBase64Data:")
      .action<&NXNativeObj::getItems>("getItems:")
      .action<&NXNativeObj::getBitmapById>("getBitmapById:")
      .action<&NXNativeObj::clear>("clear:")
      .action<&NXNativeObj::bitmapRecycle>("bitmapRecycle:")
      .method<&NXNativeObj::getNativeViewById>("__getNativeViewById:")
      .method<&NXNativeObj::getNativeViewByJSId>("__getNativeViewByJSId:");
}

namespace {

using Json = NXNativeObj::Json;
using DrawID = NXNativeView::DrawID;

// A missing or mistyped argument reads as an empty string, so callers test for empty instead of
// checking the type.
std::string text(const Json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

// The result refers into `object` or to one shared null value, so it must not be used after
// `object` is gone.
const Json& field(const Json& object, const char* key) {
  static const Json none;
  if (!object.is_object()) return none;
  auto found = object.find(key);
  return found == object.end() ? none : *found;
}

// Gives null, not an empty object, for anything else, so later code can still tell missing styles
// from empty ones.
Json dictionary(const Json& value) {
  return value.is_object() ? value : Json();
}

// A draw id is read only when the call has the position for it.
DrawID drawIDAt(const Ref<NXMethod>& method, std::size_t index) {
  const Json& value = method->getArgumentAtIndex(index);
  // An empty string still counts as an id here; only a missing or non-string argument gives none.
  if (method->arguments().size() <= index || !value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

}  // namespace

std::string NXNativeObj::generatedNativeID() {
  return "N__nativeView" + NSUUID::UUID().UUIDString();
}

// Looks in the registry of this application's window; without a context or window the answer is
// null.
Ref<NSObject> NXNativeObj::getNativeViewById(const std::string& nativeID) const {
  auto context = appContext();
  if (context == nullptr || context->appWindow() == nullptr) return nullptr;
  return context->appWindow()->nativeViews().viewByID(nativeID);
}

// The same lookup by the id the page chose, which is separate from the native id.
Ref<NSObject> NXNativeObj::getNativeViewByJSId(const std::string& jsID) const {
  auto context = appContext();
  if (context == nullptr || context->appWindow() == nullptr) return nullptr;
  return context->appWindow()->nativeViews().viewByJSID(jsID);
}

// Calls that act on an existing view carry its native id at position 1. The cast also gives null
// for an object of another kind, so callers must allow for null.
Ref<NXNativeView> NXNativeObj::viewAt(const Ref<NXMethod>& method) const {
  return std::dynamic_pointer_cast<NXNativeView>(
      getNativeViewById(text(method->getArgumentAtIndex(1))));
}

// "_A" carries the page's id down to `inputStyles`, the place that reads it. An empty id leaves
// the key out.
Json NXNativeObj::callOptions(const std::string& webviewID) const {
  return webviewID.empty() ? Json::object() : Json{{"_A", webviewID}};
}

// Relative image and font paths are resolved against this address; it is empty when there is no
// frame.
std::string NXNativeObj::baseURL() const {
  auto frame = JSFrameContext();
  return frame ? frame->baseURL() : std::string();
}

Ref<UIView> NXNativeObj::container() const {
  auto context = appContext();
  return context && context->appWindow() ? context->appWindow()->containerView() : nullptr;
}

// Creates the view through the registry, ties it to this object and draws its items. It does not
// put the view on screen: `crateSubNViews` does that afterwards, while `View` leaves it to a later
// `show`.
Ref<NXNativeView> NXNativeObj::createNativeViewById(const std::string& nativeID,
                                                    const std::string& jsID, const Json& styles,
                                                    const Json& items,
                                                    const std::optional<std::string>& type,
                                                    const Json& options) {
  auto context = appContext();
  if (context == nullptr || context->appWindow() == nullptr) return nullptr;
  Json viewStyles = styles;
  // Only a view with a named type gets the base address added to its styles, and then styles that
  // are not an object become one. Without a type the kind is "view" and the styles pass unchanged,
  // null included.
  if (type) {
    viewStyles = styles.is_object() ? styles : Json::object();
    viewStyles[g_mvr_string_baseURL] = baseURL();
  }
  // The type words must be known to the registry before `createView` is asked for one of them.
  registerViewTypes();
  auto view =
      std::dynamic_pointer_cast<NXNativeView>(context->appWindow()->nativeViews().createView(
          type.value_or("view"), nativeID, jsID, viewStyles, context));
  if (view == nullptr) return nullptr;
  view->setJSContext(self());
  draw_inNativeView_withOptions(items, view, options);
  return view;
}

void NXNativeObj::draw_inNativeView_withOptions(const Json& items, const Ref<NXNativeView>& view,
                                                const Json& options) {
  // The null test lets `view_draw` pass its lookup result straight in. Anything but an array draws
  // nothing.
  if (!items.is_array() || view == nullptr) return;
  // Items are drawn in array order.
  for (const Json& item : items) drawItem(item, view, options);
}

void NXNativeObj::drawItem(const Json& item, const Ref<NXNativeView>& view, const Json& options) {
  if (!item.is_object()) return;
  const Json& tagValue = field(item, g_mvr_string_tag);
  // An item without a tag is an image. The tag is lowercased, so "RichText" matches "richtext"; an
  // unknown tag draws nothing.
  const std::string tag = tagValue.is_string() ? ASCIIText::lowercased(text(tagValue)) : "img";
  const Json& position = field(item, g_mvr_string_position);
  const Json& idValue = field(item, g_mvr_string_id);
  const DrawID drawID = idValue.is_string() ? DrawID(idValue.get<std::string>()) : std::nullopt;
  if (tag == "img") {
    // The source may resolve to null, and it is passed on as it is; "sprite" is the part of the
    // image to take and `position` the place to draw it.
    view->drawImage_clipRect_inRect_DrawID(imageSource(field(item, g_mvr_string_src)),
                                           field(item, "sprite"), position, drawID);
  } else if (tag == "rect") {
    const Json& given = field(item, "rectStyles");
    // "rectStyles" may be an object or a string holding one as JSON, so a string is parsed first.
    const Json styles = NXPluginParamHelper::getJSONValue_defalut(
        given.is_string() ? JSONReader::parse(given.get<std::string>()) : given, Json());
    // Full styles win over the plain colour. An item with only a colour of "#FF0000" is filled
    // with that string, and one with neither gets "#FFFFFF".
    const Json fill = styles.is_object()
                          ? styles
                          : Json(NXPluginParamHelper::getStringValueInDict_forKey_defalut(
                                item, g_mvr_string_color, "#FFFFFF"));
    view->drawRect_fillColor_DrawID(position, fill, drawID);
  } else if (tag == "font" || tag == "richtext") {
    view->drawText_isRichText_inRect_textStyles_DrawID(
        text(field(item, g_mvr_string_text)), tag == "richtext", position,
        textStyles(field(item, "textStyles")), drawID);
  } else if (tag == "input") {
    view->newInputControl_style_controlID(position,
                                          inputStyles(field(item, "inputStyles"), options), drawID);
  }
}

Json NXNativeObj::inputStyles(const Json& styles, const Json& options) {
  // Works on a copy, because the page's arguments are passed by constant reference. Styles that
  // are not an object start out empty.
  Json copy = styles.is_object() ? styles : Json::object();
  const Json& webview = field(options, "_A");
  // Replaces any "wid" the page gave. Without a page id the given one stays.
  if (webview.is_string()) copy["wid"] = webview;
  return copy;
}

// A source is either an object naming a bitmap by "__id__", which gives its image, or a path
// string, which gives the resolved system path. The common base type lets the view receive both.
Ref<NSObject> NXNativeObj::imageSource(const Json& source) const {
  if (source.is_object()) {
    auto bitmap = getBitmap(field(source, "__id__"));
    // `imgObj` may read the image from its file here, if it was dropped from memory.
    return bitmap ? bitmap->imgObj() : nullptr;
  }
  if (!source.is_string()) return nullptr;
  const std::string path = KJPathUtil::h5Path2SysPath_basePath_context(source.get<std::string>(),
                                                                       baseURL(), appContext());
  return path.empty() ? nullptr : NSString::make(path);
}

// Turns a font file named in the styles into a family name. Styles without a font source, or with
// a path that does not resolve, come back unchanged.
Json NXNativeObj::textStyles(const Json& styles) const {
  if (!styles.is_object()) return styles;
  Json copy = styles;
  const Json& fontSource = field(styles, g_mvr_string_fontSrc);
  if (!fontSource.is_string()) return copy;
  const std::string path = KJPathUtil::h5Path2SysPath_basePath_context(
      fontSource.get<std::string>(), baseURL(), appContext());
  if (path.empty()) return copy;
  // The record stored under the font's path spares loading the same file again.
  const Json record = MVRCore::getItemForKey(path);
  std::string family = NXPluginParamHelper::getStringValueInDict_forKey(record, "name");
  if (family.empty()) {
    family = H5CoreTool::dynamicLoadFont(path);
    // Stored only after a successful load, so a font that failed is tried again at the next draw.
    if (!family.empty()) MVRCore::setItem_forKey(H5CoreTool::dynamicLoadFontMeta(path), path);
  }
  // The file's family replaces one given in the styles; if the font did not load, the given one
  // stays.
  if (!family.empty()) copy[g_mvr_string_family] = family;
  return copy;
}

// Positions: 0 the page's id for the view, 1 the native id, 2 the styles, 3 the items to draw, 4
// the type. A type that is not a string gives a plain view.
void NXNativeObj::View(Ref<NXMethod> method) {
  const Json& type = method->getArgumentAtIndex(4);
  createNativeViewById(text(method->getArgumentAtIndex(1)), text(method->getArgumentAtIndex(0)),
                       dictionary(method->getArgumentAtIndex(2)), method->getArgumentAtIndex(3),
                       type.is_string() ? std::optional(type.get<std::string>()) : std::nullopt,
                       callOptions(method->htmlID()));
}

void NXNativeObj::crateSubNViews(Ref<NXMethod> method) {
  auto context = appContext();
  if (context == nullptr || context->appWindow() == nullptr) return;
  auto frame = context->appWindow()->getFrameByID(method->htmlID());
  // When the calling page's frame names an opener, the items carry the opener's id instead of the
  // caller's: a call from "B", opened by "A", passes "A".
  const std::string receiver =
      frame && !frame->opener().empty() ? frame->opener() : method->htmlID();
  for (const Json& description : method->arguments()) {
    // A bad entry is skipped and the ones after it are still handled.
    if (!description.is_object()) continue;
    std::string nativeID = text(field(description, g_mvr_string_uuid));
    // A view needs a native id to be found again, so one is made when the description has none.
    if (nativeID.empty()) nativeID = generatedNativeID();
    const Json& type = field(description, g_mvr_string_type);
    auto view = createNativeViewById(
        nativeID, text(field(description, g_mvr_string_id)),
        dictionary(field(description, g_mvr_string_styles)), field(description, "tags"),
        type.is_string() ? std::optional(type.get<std::string>()) : std::nullopt,
        callOptions(receiver));
    // Without a frame the view is created but gets no parent and is not shown.
    if (view == nullptr || frame == nullptr) continue;
    view->setParent(frame->frameID());
    MVRNativeViewRegistry::show(view, frame);
  }
}

void NXNativeObj::updateSubNViews(Ref<NXMethod> method) {
  // Views are found by the page's own id here, not by the native id. Each one found is restyled
  // first and then drawn on; unknown ones are skipped.
  for (const Json& description : method->arguments()) {
    auto view = std::dynamic_pointer_cast<NXNativeView>(
        getNativeViewByJSId(text(field(description, g_mvr_string_id))));
    if (view == nullptr) continue;
    restyle(view, field(description, g_mvr_string_styles));
    draw_inNativeView_withOptions(field(description, "tags"), view, callOptions(method->htmlID()));
  }
}

// The layout comes after the styles so that it works from the new ones. Anything but an object
// changes nothing.
void NXNativeObj::restyle(const Ref<NXNativeView>& view, const Json& styles) {
  if (!styles.is_object()) return;
  view->setStyles(styles);
  MVRNativeViewRegistry::layout(view);
}

void NXNativeObj::showView(const Ref<NXNativeView>& view) const {
  if (view == nullptr) return;
  // A view that is already inside another is shown there again; only a detached one goes into the
  // window's container.
  auto parent = view->superview();
  MVRNativeViewRegistry::show(view, parent ? parent : container());
}

void NXNativeObj::show(Ref<NXMethod> method) {
  showView(viewAt(method));
}

void NXNativeObj::hide(Ref<NXMethod> method) {
  MVRNativeViewRegistry::hide(viewAt(method));
}

void NXNativeObj::view_close(Ref<NXMethod> method) {
  auto view = viewAt(method);
  auto context = appContext();
  // Closing is a call on the window's own registry, unlike the static `hide`, so it needs the
  // context and the window.
  if (view && context && context->appWindow()) context->appWindow()->nativeViews().close(view);
}

void NXNativeObj::setStyle(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) restyle(view, method->getArgumentAtIndex(2));
}

std::string NXNativeObj::isVisible(Ref<NXMethod> method) {
  auto view = viewAt(method);
  if (view == nullptr) return resultWithNull();
  // Visible means attached and not hidden itself; a hidden parent is not looked at. An unknown
  // view answers null, not false.
  return resultWithBool(view->superview() != nullptr && !view->isHidden());
}

std::string NXNativeObj::getViewById(Ref<NXMethod> method) {
  // This call has the page's id at position 0, where the others have the native id at position 1.
  auto view = std::dynamic_pointer_cast<NXNativeView>(
      getNativeViewByJSId(text(method->getArgumentAtIndex(0))));
  if (view == nullptr) return resultWithNull();
  return resultWithJSON({{"id", view->viewName()},
                         {"uuid", view->viewUUID()},
                         {"type", view->identity()},
                         {"styles", view->styles().is_object() ? view->styles() : Json::object()}});
}

void NXNativeObj::view_reset(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) view->resetDraw();
}

void NXNativeObj::view_restore(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) view->restore();
}

void NXNativeObj::view_draw(Ref<NXMethod> method) {
  draw_inNativeView_withOptions(method->getArgumentAtIndex(2), viewAt(method),
                                callOptions(method->htmlID()));
}

// Positions: 2 the text, 3 the rectangle, 4 the styles, 5 the draw id. Plain and rich text differ
// only in the flag.
void NXNativeObj::drawTextCall(const Ref<NXMethod>& method, bool rich) {
  auto view = viewAt(method);
  if (view == nullptr) return;
  Json styles = textStyles(method->getArgumentAtIndex(4));
  // The key is added to an object only: on null it would create styles the page never gave, and on
  // an array it would throw.
  if (styles.is_object()) styles["wid"] = method->htmlID();
  view->drawText_isRichText_inRect_textStyles_DrawID(text(method->getArgumentAtIndex(2)), rich,
                                                     dictionary(method->getArgumentAtIndex(3)),
                                                     styles, drawIDAt(method, 5));
}

void NXNativeObj::drawText(Ref<NXMethod> method) {
  drawTextCall(method, false);
}

void NXNativeObj::drawRichText(Ref<NXMethod> method) {
  drawTextCall(method, true);
}

void NXNativeObj::view_drawRect(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) {
    // The call has the fill at position 2 and the rectangle at 3, while the view takes the
    // rectangle first.
    view->drawRect_fillColor_DrawID(method->getArgumentAtIndex(3), method->getArgumentAtIndex(2),
                                    drawIDAt(method, 4));
  }
}

void NXNativeObj::drawBitmap(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) {
    // Positions: 2 the source, 3 the part of the image to take, 4 the place to draw it, 5 the draw
    // id.
    view->drawImage_clipRect_inRect_DrawID(imageSource(method->getArgumentAtIndex(2)),
                                           method->getArgumentAtIndex(3),
                                           method->getArgumentAtIndex(4), drawIDAt(method, 5));
  }
}

void NXNativeObj::view_clearRect(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) {
    view->clearRect_DrawID(method->getArgumentAtIndex(2), drawIDAt(method, 3));
  }
}

void NXNativeObj::drawInput(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) {
    // The caller's id goes into the styles as "wid" by the same route as for input items in a
    // list.
    view->newInputControl_style_controlID(
        method->getArgumentAtIndex(2),
        inputStyles(method->getArgumentAtIndex(3), callOptions(method->htmlID())),
        drawIDAt(method, 4));
  }
}

// Finds an input by its draw id, at position 2. The cast gives null when that id belongs to a
// drawing of another kind.
Ref<NXNVInputControl> NXNativeObj::inputAt(const Ref<NXMethod>& method) const {
  auto view = viewAt(method);
  const Json& drawID = method->getArgumentAtIndex(2);
  if (view == nullptr || !drawID.is_string()) return nullptr;
  return std::dynamic_pointer_cast<NXNVInputControl>(
      view->contentView()->getDrawByID(drawID.get<std::string>()));
}

std::string NXNativeObj::getInputFocusById(Ref<NXMethod> method) {
  auto input = inputAt(method);
  // A missing input answers false here, while `getInputValueById` answers null.
  return resultWithBool(input != nullptr && input->hasFocus());
}

void NXNativeObj::setInputFocusById(Ref<NXMethod> method) {
  const Json& focus = method->getArgumentAtIndex(3);
  auto input = inputAt(method);
  // Focus is a number: 0 takes it away, any other value gives it. A JSON boolean is not a number
  // and leaves the focus alone.
  if (input && focus.is_number()) input->setFocus(focus.get<double>() != 0);
}

std::string NXNativeObj::getInputValueById(Ref<NXMethod> method) {
  auto input = inputAt(method);
  return input ? resultWithString(input->slaveView()->text()) : resultWithNull();
}

void NXNativeObj::addEventListener(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) {
    // Positions: 2 the event, 3 the listener. The caller's id goes along to say which page is
    // listening.
    view->addEvent_listener_inWebview(text(method->getArgumentAtIndex(2)),
                                      text(method->getArgumentAtIndex(3)), method->htmlID());
  }
}

void NXNativeObj::setEventListener(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) {
    view->setEvent_listener_inWebview(text(method->getArgumentAtIndex(2)),
                                      text(method->getArgumentAtIndex(3)), method->htmlID());
  }
}

void NXNativeObj::interceptTouchEvent(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) {
    // The default is true, so a call without the argument turns interception on.
    view->interceptTouchEvent(
        NXPluginParamHelper::getBoolValue_defalut(method->getArgumentAtIndex(2), true));
  }
}

void NXNativeObj::setTouchEventRect(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) view->setTouchEventRect(method->getArgumentAtIndex(2));
}

void NXNativeObj::updateFromHtml(Ref<NXMethod> method) {
  if (auto view = viewAt(method)) view->updateFromHtml(method->getArgumentAtIndex(2));
}

void NXNativeObj::toSucessCallback_inWebview_withJSON_keepCallback(const std::string& callbackId,
                                                                   const std::string& webviewID,
                                                                   const Json& payload,
                                                                   bool keepCallback) {
  auto context = appContext();
  auto frame =
      context && context->appWindow() ? context->appWindow()->getFrameByID(webviewID) : nullptr;
  // If the named page has no frame, the answer goes to this object's own frame instead. With no
  // frame at all, or an empty callback id, nothing is sent.
  if (frame == nullptr) frame = JSFrameContext();
  if (frame == nullptr || callbackId.empty()) return;
  frame->deliverCallback(
      callbackId, MVRPluginResult::JSONStringFor(MVRCommandStatus::OK, payload, keepCallback));
}

// Positions: 1 the native id, 2 the styles, 3 the id of the frame that is to carry the bar. The
// first call creates the bar; later ones with the same native id only restyle it.
void NXNativeObj::Navigationbar(Ref<NXMethod> method) {
  auto context = appContext();
  const std::string frameID = text(method->getArgumentAtIndex(3));
  if (frameID.empty() || context == nullptr || context->appWindow() == nullptr) return;
  const std::string nativeID = text(method->getArgumentAtIndex(1));
  const Json styles = dictionary(method->getArgumentAtIndex(2));
  if (auto bar = std::dynamic_pointer_cast<NXNativeNavigationbar>(getNativeViewById(nativeID))) {
    // Missing styles become an empty object because `restyle` ignores anything else, and the bar
    // would then not be laid out again. The tags are not drawn a second time on this path.
    return restyle(bar, styles.is_object() ? styles : Json::object());
  }
  auto& registry = context->appWindow()->nativeViews();
  registerViewTypes();
  auto bar = std::dynamic_pointer_cast<NXNativeNavigationbar>(
      registry.createView("navigationbar", nativeID, "", styles, context));
  if (bar == nullptr) return;
  bar->setJSContext(self());
  auto frame = context->appWindow()->getFrameByID(frameID);
  // The same choice as in `crateSubNViews`: the opener's id when there is one, else the caller's.
  const std::string receiver =
      frame && !frame->opener().empty() ? frame->opener() : method->htmlID();
  draw_inNativeView_withOptions(field(styles, "tags"), bar, callOptions(receiver));
  // With an unknown frame the bar stays registered and drawn but is not shown.
  if (frame == nullptr) return;
  bar->setParent(frameID);
  MVRNativeViewRegistry::show(bar, frame);
}

void NXNativeObj::view_animate(Ref<NXMethod> method) {
  auto view = viewAt(method);
  if (view == nullptr) return;
  // The completion can come after this object is gone; the weak reference then makes it do
  // nothing.
  WeakRef<NXNativeObj> weak = std::static_pointer_cast<NXNativeObj>(self());
  const std::string callbackId = text(method->getArgumentAtIndex(3));
  view->animationWithOptins_withComplete(method->getArgumentAtIndex(2), [weak, callbackId] {
    if (auto plugin = weak.lock()) plugin->toSucessCallback_withJSON(callbackId, 0);
  });
}

void NXNativeObj::drag_view_doAction(const Ref<NSObject>& object, long action) {
  auto view = std::dynamic_pointer_cast<NXNativeView>(object);
  auto context = appContext();
  if (view == nullptr || context == nullptr || context->appWindow() == nullptr) return;
  // The action codes are 2 for show, 3 for hide and 4 for close; any other number is ignored.
  if (action == 2) {
    showView(view);
  } else if (action == 3) {
    MVRNativeViewRegistry::hide(view);
  } else if (action == 4) {
    context->appWindow()->nativeViews().close(view);
  }
}

void NXNativeObj::registerViewTypes() const {
  auto context = appContext();
  if (context == nullptr || context->appWindow() == nullptr) return;
  // The second string is a class name looked up at run time, so it must match the name the class
  // is declared with. The plain "view" type is not registered here.
  context->appWindow()->nativeViews().registerViewType("ImageSlider", "NXNativeImageSliderView");
  context->appWindow()->nativeViews().registerViewType("navigationbar", "NXNativeNavigationbar");
}

void NXNativeObj::setSliderImages(const Ref<NXMethod>& method, bool append) {
  // A view of another kind fails the cast and the call does nothing. The base address is passed
  // along with the image list.
  if (auto slider = std::dynamic_pointer_cast<NXNativeImageSliderView>(viewAt(method))) {
    slider->setContentImages_BaseURL_appendNode(method->getArgumentAtIndex(2), baseURL(), append);
  }
}

void NXNativeObj::setImages(Ref<NXMethod> method) {
  setSliderImages(method, false);
}

void NXNativeObj::addImages(Ref<NXMethod> method) {
  setSliderImages(method, true);
}

std::string NXNativeObj::currentImageIndex(Ref<NXMethod> method) {
  auto slider = std::dynamic_pointer_cast<NXNativeImageSliderView>(viewAt(method));
  // Null means there is no such slider, which the page can tell apart from index 0.
  return slider ? resultWithInt(slider->currentImageIndex()) : resultWithNull();
}
