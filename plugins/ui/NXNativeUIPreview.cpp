// The dialog plugin's image preview.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/MVRAppContext.h"
#include "host/MVRAppWindow.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/graphics/UIColorCSS.h"
#include "plugins/ui/NXNativeUI.h"

namespace {

using Json = nlohmann::ordered_json;

// Opens a zoomable image slider over the application window and reports long presses on it to the
// page. previewImage turns loosely typed options into the fixed form the slider takes, stores the
// page's callback under the method's htmlID, and remembers that id in previewWebviewId_.
// longPressForIndex_url_path finds the callback through that id, so it answers for the latest
// preview.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A whole number from a number or a numeric text (its whole part); 0 otherwise.
long wholeNumber(const Json& value) {
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so leftover text rejects the value: "3.7"
    // gives 3 and "3px" gives 0. Empty text needs its own test because end then also points at the
    // terminator.
    if (text.empty() || *end != '\0') return 0;
    return NXPluginParamHelper::getIntValue_defalut(Json(std::trunc(number)), 0);
  }
  return NXPluginParamHelper::getIntValue_defalut(value, 0);
}

// Text counts as true only for "true", "yes" or "1" in any letter case; "on" is false.
bool booleanLike(const Json& value) {
  if (value.is_string()) {
    const std::string text = lower(value.get<std::string>());
    return text == "true" || text == "yes" || text == "1";
  }
  return NXPluginParamHelper::getBoolValue_defalut(value, false);
}

unsigned long indicatorKind(const Json& value) {
  // The words are compared as written, so "Number" is not recognised and gives dots, as does a
  // value that is not text.
  const std::string text = value.is_string() ? value.get<std::string>() : "";
  if (text == "number") return NXNativeImageSliderView::kIndicatorNumber;
  if (text == "none") return NXNativeImageSliderView::kIndicatorNone;
  return NXNativeImageSliderView::kIndicatorDots;
}

// A single text becomes a list of one and an array keeps its order, each image wrapped under
// "src". Anything else gives an empty list.
Json imageList(const Json& images) {
  Json list = Json::array();
  if (images.is_string()) list.push_back({{"src", images}});
  if (images.is_array()) {
    for (const Json& image : images) list.push_back({{"src", image}});
  }
  return list;
}

}  // namespace

void NXNativeUI::previewImage(Ref<NXMethod> method) {
  const Json& args = method->getArgumentAtIndex(1);
  // Binding the conditional's temporary to a reference keeps it alive until the method ends, which
  // the later reads of options depend on.
  const Json& options = args.is_array() && args.size() >= 2 && argAt(args, 1).is_object()
                            ? argAt(args, 1)
                            : Json::object();
  m_previewImgDic[method->htmlID()] = NXPluginParamHelper::getStringValue(argAt(args, 2));
  Ref<MVRCoreAppFrame> frame = JSFrameContext();
  Ref<MVRAppContext> context = appContext();
  auto slider = objc_new<NXNativeImageSliderView>();
  slider->setContext(context);
  slider->initWithOptions(Json{{"loop", booleanLike(valueIn(options, "loop"))},
                               {"fullscreen", true},
                               {g_mvr_string_baseURL, frame == nullptr ? "" : frame->baseURL()},
                               {"images", imageList(argAt(args, 0))},
                               {"current", wholeNumber(valueIn(options, "current"))},
                               {"indicator", indicatorKind(valueIn(options, "indicator"))}});
  imageSliderView_ = slider;
  previewWebviewId_ = method->htmlID();
  slider->setDelegate(self());
  slider->setBelongTo(2);
  const Json& background = valueIn(options, "background");
  Ref<UIColor> color =
      background.is_string() ? UIColorCSS::colorWithCSS(background.get<std::string>()) : nullptr;
  // A background that is not text, or that yields no colour, falls back to black.
  slider->setSliderBgColor(color != nullptr ? color : UIColor::blackColor());
  slider->setIsPreviewImage(true);
  slider->setItemsCanZooming(true);
  if (context == nullptr || context->appWindow() == nullptr) return;
  Ref<UIView> container = context->appWindow()->containerView();
  // The slider takes the container's bounds, so it covers the whole container.
  slider->setFrame(container->bounds());
  container->addSubview(slider);
}

void NXNativeUI::closePreviewImage(Ref<NXMethod>) {
  if (Ref<NXNativeImageSliderView> slider = imageSliderView()) slider->exitBroswerMode();
}

void NXNativeUI::longPressForIndex_url_path(long index, const std::string& url,
                                            const std::string& path) {
  auto found = m_previewImgDic.find(previewWebviewId_);
  // With no callback stored for the remembered id, the press is dropped.
  if (found == m_previewImgDic.end()) return;
  // The callback is kept because the user may press several images during one preview.
  toSucessCallback_withJSON_keepCallback(
      found->second, Json{{"index", index}, {"url", url}, {"path", path}}, true);
}
