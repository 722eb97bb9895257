/*
 * Keeps the options and styles a page hands over and turns the styles into background, alpha and
 * frame. Options double as the first styles, and a null or other non-object value is stored as
 * null.
 */
#include "host/MVRNView.h"

#include "host/MVRFrameStyle.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRNView) {
  builder.method<&MVRNView::nativeID>("nativeID").method<&MVRNView::jsID>("jsID");
}

void MVRNView::initWithOptions(const nlohmann::ordered_json& options) {
  init();
  options_ = options.is_object() ? options : nlohmann::ordered_json();
  setStyles(options_);
}

// Replaces the whole style set, yet a background or opacity missing from it leaves the view's
// present one.
void MVRNView::setStyles(const nlohmann::ordered_json& styles) {
  styles_ = styles.is_object() ? styles : nlohmann::ordered_json();
  const MVRFrameStyle style(styles_);
  if (style.background() != nullptr) setBackgroundColor(style.background());
  if (style.opacity()) setAlpha(*style.opacity());
  if (auto container = superview()) layoutInContainer(container->bounds().size);
}

void MVRNView::layoutInContainer(CGSize size) {
  setFrame(MVRFrameStyle(styles_).frameInContainer(size));
}
