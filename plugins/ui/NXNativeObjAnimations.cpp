// The native-object plugin's two-view animations: the views a page names or has made from a
// bitmap and a text, shown, animated and put back when cleared.
#include <algorithm>

#include "host/NXPluginParamHelper.h"
#include "plugins/ui/NXNativeObj.h"

namespace {

using Json = NXNativeObj::Json;
using P = NXPluginParamHelper;

// A missing key or a value that is no object gives null, so lookups can be chained: without
// "texts", entry(texts, "value") is null too.
Json entry(const Json& object, const char* key) {
  return object.is_object() ? object.value(key, Json()) : Json();
}

}  // namespace

// By now the last strong reference is gone, so the weak pointer in a completion no longer locks
// and nothing is answered while the views are put back.
NXNativeObj::~NXNativeObj() {
  clearAnimations();
}

// The id is tried as a native id first, then as a script id. One that leads to no NXNativeView
// falls through to the bitmap and the text; null comes back when neither of those is usable.
Ref<NXNativeView> NXNativeObj::animationView(const Json& description) {
  const Json viewID = entry(description, "viewId");
  if (viewID.is_string()) {
    auto named = getNativeViewById(viewID.get<std::string>());
    if (named == nullptr) named = getNativeViewByJSId(viewID.get<std::string>());
    if (auto view = std::dynamic_pointer_cast<NXNativeView>(named)) return view;
  }
  auto bitmap = getBitmap(entry(description, "uuid"));
  const Json texts = entry(description, "texts");
  const Json value = entry(texts, "value");
  const bool hasText = value.is_string() && !value.get<std::string>().empty();
  if (bitmap == nullptr && !hasText) return nullptr;
  auto view = createNativeViewById(generatedNativeID(), "", Json(), Json(), std::nullopt, Json());
  if (view == nullptr) return nullptr;
  view->drawImage_clipRect_inRect_DrawID(bitmap ? bitmap->imgObj() : nullptr, Json(), Json(),
                                         std::nullopt);
  if (hasText) {
    view->drawText_isRichText_inRect_textStyles_DrawID(value.get<std::string>(), false,
                                                       entry(texts, "textRect"),
                                                       entry(texts, "textStyles"), std::nullopt);
  }
  return view;
}

void NXNativeObj::startAnimation(Ref<NXMethod> method) {
  auto bottom = animationView(method->getArgumentAtIndex(1));
  if (bottom == nullptr) return;
  const auto options = NXNVAnimationOptions::optionsWithJSON(method->getArgumentAtIndex(0));
  Ref<NXNativeView> top;
  // For other types the third argument is not looked at: no view is made from it and top stays
  // null.
  if (options.type == NXNVAnimationOptions::kCover ||
      options.type == NXNVAnimationOptions::kUncover) {
    top = animationView(method->getArgumentAtIndex(2));
  }
  // Read before anything is shown, because the insertion and showView below change this state and
  // clearing needs it as it was.
  const bool bottomHidden = bottom->isHidden(), bottomInSuperview = bottom->superview() != nullptr;
  const bool topHidden = top && top->isHidden(), topInSuperview = top && top->superview();
  if (topInSuperview && !bottomInSuperview) {
    // The bottom view joins the top one's container just behind it.
    auto container = top->superview();
    const auto& siblings = container->subviews();
    // Inserting at the top view's own index pushes that view up by one: [a, top, b] gives index 1,
    // then [a, bottom, top, b].
    const auto at = std::find(siblings.begin(), siblings.end(), top) - siblings.begin();
    container->insertSubview_atIndex(bottom, static_cast<long>(at));
    bottom->setHidden(false);
    bottom->layoutInContainer(container->bounds().size);
  } else {
    showView(bottom);
  }
  if (top) showView(top);
  // The plugin holds the animation and the animation holds this completion, so a strong pointer
  // here would keep both alive.
  WeakRef<NXNativeObj> weak = std::static_pointer_cast<NXNativeObj>(self());
  const std::string callbackId = P::getStringValue(method->getArgumentAtIndex(3));
  auto animation = NXNVAnimation::beginAnimationView_withOtherView_withOptions_withComplete(
      top, bottom, options, [weak, callbackId](const Ref<NXNVAnimation>&) {
        if (auto plugin = weak.lock()) plugin->toSucessCallback_withJSON(callbackId, 0);
      });
  animation->setBottomViewHidden(bottomHidden);
  animation->setBottomViewInSuperview(bottomInSuperview);
  if (top) {
    animation->setTopViewHidden(topHidden);
    animation->setTopViewInSuperview(topInSuperview);
  }
  // A finished animation stays in the list too, so a later clear can still put its views back.
  NVAnimations_.push_back(std::move(animation));
}

void NXNativeObj::clearAnimation(Ref<NXMethod>) {
  clearAnimations();
}

void NXNativeObj::clearAnimations() {
  for (const auto& animation : NVAnimations_) animation->clearAnimation();
  NVAnimations_.clear();
}
