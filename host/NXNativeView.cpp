/*
 * Keeps an ordered list of draw items and replays it over the background each time the view is
 * painted. Changes to the list end in syncInputs, which matches the child text fields to the input
 * items and asks for a new layout and a redraw; layoutSubviews then places the fields and drawRect
 * paints the items. The same view filters touches, passes taps to page listeners, and takes new
 * positions and animations from the page.
 */
#include "host/NXNativeView.h"

#include <algorithm>

#include "host/MVRAppContext.h"
#include "host/MVRCoreAnimation.h"
#include "host/MVRFrameStyle.h"
#include "host/NXNativeViewContext.h"
#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSString.h"
#include "platform/uikit/UITouch.h"

OBJC_IMPLEMENT(NXNativeView) {
  builder.method<&NXNativeView::belongTo>("belongTo").method<&NXNativeView::parent>("parent");
}

CGRect NXNativeView::getValueFromJSRect_withReferenceSize_error(const Json& rect, CGSize size,
                                                                std::string* error) {
  if (!rect.is_object()) {
    if (error != nullptr) *error = "rect is not a dictionary";
    return CGRect{};
  }
  // Cleared on success, so a caller can reuse one string and test it for emptiness.
  if (error != nullptr) error->clear();
  return MVRFrameStyle(rect).frameInContainer(size);
}

void NXNativeView::drawImage_clipRect_inRect_DrawID(const Ref<NSObject>& image, const Json& sprite,
                                                    const Json& rect, const DrawID& drawID) {
  // A path fails this cast and is loaded from its file below. If neither gives a picture, the item
  // is still added with a null one, so it still replaces an earlier item with the same draw id.
  Ref<UIImage> picture = std::dynamic_pointer_cast<UIImage>(image);
  if (auto path = std::dynamic_pointer_cast<NSString>(image)) {
    picture = UIImage::imageWithContentsOfFile(path->UTF8String());
  }
  addItem(NXNVDrawItem::image(std::move(picture), sprite, rect), drawID);
}

void NXNativeView::drawRect_fillColor_DrawID(const Json& rect, const Json& fill,
                                             const DrawID& drawID) {
  addItem(NXNVDrawItem::rect(rect, fill), drawID);
}

void NXNativeView::drawText_isRichText_inRect_textStyles_DrawID(const std::string& text, bool rich,
                                                                const Json& rect,
                                                                const Json& styles,
                                                                const DrawID& drawID) {
  addItem(NXNVDrawItem::text(text, rich, rect, styles), drawID);
}

void NXNativeView::newInputControl_style_controlID(const Json& rect, const Json& styles,
                                                   const DrawID& drawID) {
  addItem(NXNVInputControl::controlWithPosition_style(rect, styles), drawID);
}

void NXNativeView::clearRect_DrawID(const Json& rect, const DrawID& drawID) {
  if (drawID) {
    std::erase_if(items_, [&](const Ref<NXNVDrawItem>& item) { return item->drawID() == drawID; });
  } else {
    // The erase is itself an item, replayed at its place in the list: items before it lose the
    // rectangle, items added later are untouched.
    items_.push_back(NXNVDrawItem::clear(rect));
  }
  syncInputs();
}

void NXNativeView::resetDraw() {
  // Only the latest reset is kept, so a second one in a row saves an empty list.
  lastReset_ = std::move(items_);
  items_.clear();
  syncInputs();
}

void NXNativeView::restore() {
  // Copies rather than moves, so the saved list can be restored again. Items added since the reset
  // are dropped.
  items_ = lastReset_;
  syncInputs();
}

void NXNativeView::syncInputs() {
  std::vector<Ref<UIView>> fields;
  for (const auto& item : items_) {
    if (auto input = std::dynamic_pointer_cast<NXNVInputControl>(item)) {
      fields.push_back(input->slaveView());
    }
  }
  // A copy, because removing a field changes the view's children during the loop.
  const std::vector<Ref<UIView>> present = subviews();
  for (const auto& sub : present) {
    // Any direct child text field that no item owns is removed, whoever added it; other kinds of
    // child stay.
    if (std::dynamic_pointer_cast<UITextField>(sub) &&
        std::find(fields.begin(), fields.end(), sub) == fields.end()) {
      sub->removeFromSuperview();
    }
  }
  for (const auto& field : fields) {
    if (field->superview().get() != this) addSubview(field);
  }
  setNeedsLayout();
  setNeedsDisplay();
}

void NXNativeView::layoutSubviews() {
  for (const auto& item : items_) {
    if (auto input = std::dynamic_pointer_cast<NXNVInputControl>(item)) {
      // Resolved against the current bounds, so inputs follow a change of the view's size.
      input->layoutInSize(bounds().size);
    }
  }
}

void NXNativeView::addEvent_listener_inWebview(const std::string& event,
                                               const std::string& callbackId,
                                               const std::string& webviewID) {
  // Duplicates are kept: a callback added twice is told twice.
  listeners_[event].push_back({callbackId, webviewID});
}

void NXNativeView::setEvent_listener_inWebview(const std::string& event,
                                               const std::string& callbackId,
                                               const std::string& webviewID) {
  listeners_[event] = {{callbackId, webviewID}};
}

bool NXNativeView::pointInside_withEvent(CGPoint point, const Ref<UIEvent>& event) const {
  if (!intercepts_ || !MVRNView::pointInside_withEvent(point, event)) return false;
  if (!touchRect_.is_object()) return true;
  std::string error;
  // Worked out at each touch, so percentages follow the view's size: with a width of "50%" from
  // left 0 in a 200-point view, x = 99 counts and x = 100 does not. The rectangle can only narrow
  // the view's own touch area.
  const CGRect area = getValueFromJSRect_withReferenceSize_error(touchRect_, bounds().size, &error);
  return CGRectContainsPoint(area, point);
}

void NXNativeView::touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  auto context = std::dynamic_pointer_cast<NXNativeViewContext>(JSContext());
  auto found = listeners_.find("click");
  if (touches.empty() || context == nullptr || found == listeners_.end()) {
    MVRNView::touchesEnded_withEvent(touches, event);
    return;
  }
  const CGPoint point =
      touches.front()->locationInView(std::static_pointer_cast<UIView>(shared_from_this()));
  // A copy: a listener may change the list while it is told.
  const std::vector<Listener> listeners = found->second;
  // Only the first touch's point is reported. The callbacks are kept, since the same ids serve the
  // next tap.
  for (const auto& listener : listeners) {
    context->toSucessCallback_inWebview_withJSON_keepCallback(
        listener.callbackId, listener.webviewID, {{"x", point.x}, {"y", point.y}}, true);
  }
}

Ref<NXNVDrawItem> NXNativeView::getDrawByID(const std::string& drawID) const {
  for (const auto& item : items_) {
    if (item->drawID() == drawID) return item;
  }
  return nullptr;
}

Ref<NXNativeView> NXNativeView::contentView() {
  return std::static_pointer_cast<NXNativeView>(shared_from_this());
}

void NXNativeView::addItem(const Ref<NXNVDrawItem>& item, const DrawID& drawID) {
  item->setDrawID(drawID);
  // A reused id keeps its slot and so its depth: with a, b, c in the list, drawing b again leaves
  // it above a and below c. Items without an id are appended.
  auto same =
      drawID ? std::find_if(items_.begin(), items_.end(),
                            [&](const Ref<NXNVDrawItem>& old) { return old->drawID() == drawID; })
             : items_.end();
  if (same != items_.end()) {
    *same = item;
  } else {
    items_.push_back(item);
  }
  syncInputs();
}

void NXNativeView::drawRect(CGRect) {
  CGContextRef context = UIGraphicsGetCurrentContext();
  if (context == nullptr || items_.empty()) return;
  const CGSize size = bounds().size;
  const bool erases = std::any_of(items_.begin(), items_.end(), [](const Ref<NXNVDrawItem>& item) {
    return item->kind() == NXNVDrawItem::Kind::clear;
  });
  // Erasing must reach only the items drawn before, never the background below them.
  if (erases) DrawingLibrary::api().cairo_push_group(context->cairo());
  for (const auto& item : items_) item->drawInContext(context, size);
  // Must run under the same condition as the push, or the cairo group stack is left unbalanced.
  // The paint lays the finished group over the background.
  if (erases) {
    DrawingLibrary::api().cairo_pop_group_to_source(context->cairo());
    DrawingLibrary::api().cairo_paint(context->cairo());
  }
}

void NXNativeView::updateFromHtml(const Json& options) {
  if (!options.is_object()) return;
  auto position = options.find("position");
  const Json& rect = position != options.end() && position->is_object() ? *position : options;
  // Starts from the current styles, so keys the page leaves out survive: left 10, width 100
  // updated with {"left": 20} gives left 20, width 100.
  Json merged = styles().is_object() ? styles() : Json::object();
  for (const char* key : {"left", "top", "width", "height", "right", "bottom"}) {
    auto value = rect.find(key);
    if (value != rect.end()) merged[key] = *value;
  }
  setStyles(merged);
  // Without a superview there is no size to resolve against, so only the styles change.
  if (auto container = superview()) layoutInContainer(container->bounds().size);
}

void NXNativeView::animationWithOptins_withComplete(const Json& options,
                                                    std::function<void()> complete) {
  const auto type = options.is_object() ? options.find("type") : options.end();
  const std::string word = options.is_object() && type != options.end() && type->is_string()
                               ? type->get<std::string>()
                               : "none";
  const auto duration = options.is_object() ? options.find("duration") : options.end();
  double seconds = 0.2;
  if (options.is_object() && duration != options.end() && duration->is_number()) {
    // Milliseconds to seconds, held to 0 to 60: 500 gives 0.5, 90000 gives 60 and -5 gives 0.
    seconds = std::clamp(duration->get<double>(), 0.0, 60000.0) / 1000;
  }
  // "slide-out-right" contains "-out" and counts as leaving; "fade-in" and the default "none"
  // count as entering.
  const bool entering = word.find("-out") == std::string::npos;
  auto view = std::static_pointer_cast<UIView>(shared_from_this());
  // Read before the animation starts, so that a leaving view gets its own opacity back.
  const double alpha = this->alpha();
  MVRCoreAnimation::run(view, word, seconds, entering, nullptr,
                        [view, entering, alpha, complete = std::move(complete)](bool) {
                          if (!entering) {
                            // Hidden before the opacity returns, so the view does not show again
                            // for a moment. `complete` comes last and sees the final state.
                            view->setHidden(true);
                            MVRCoreAnimation::restore(view, alpha);
                          }
                          if (complete) complete();
                        });
}
