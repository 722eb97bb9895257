/*
 * Pins a view to a 44-point strip along the top of its container and paints a title over the items
 * drawn on it, taking colours and title text from the page's styles.
 */
#include "host/NXNativeNavigationbar.h"

#include "host/MVRFrameStyle.h"
#include "host/NXPluginParamHelper.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXNativeNavigationbar) {}

void NXNativeNavigationbar::setStyles(const nlohmann::ordered_json& styles) {
  Json placed = styles.is_object() ? styles : Json::object();
  // Offsets go and the size is overwritten, so {"top": 20, "height": 80} ends as top 0, height 44;
  // updateFromHtml calls this override too, so it cannot move the bar.
  for (const char* key : {"left", "top", "right", "bottom"}) placed.erase(key);
  placed["left"] = 0;
  placed["top"] = 0;
  placed["width"] = "100%";
  placed["height"] = kHeight;
  NXNativeView::setStyles(placed);
  auto background = MVRFrameStyle::colorFromText(
      NXPluginParamHelper::getStringValueInDict_forKey(placed, "backgroundColor"));
  setBackgroundColor(background ? background : UIColor::whiteColor());
  setNeedsDisplay();
}

void NXNativeNavigationbar::drawRect(CGRect rect) {
  // The base runs first because later drawing covers earlier.
  NXNativeView::drawRect(rect);
  const std::string title = NXPluginParamHelper::getStringValueInDict_forKey(styles(), "titleText");
  if (title.empty()) return;
  Json textStyles = {
      {"size", 17}, {"weight", "bold"}, {"align", "center"}, {"overflow", "ellipsis"}};
  const std::string color =
      NXPluginParamHelper::getStringValueInDict_forKey(styles(), "titleColor");
  if (!color.empty()) textStyles["color"] = color;
  NXNVDrawItem::text(title, false, Json::object(), textStyles)
      ->drawInContext(UIGraphicsGetCurrentContext(), bounds().size);
}
